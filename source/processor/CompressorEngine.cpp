/*
 * Passes each call of the engine's interface to an implementation object that the constructor
 * creates and the destructor deletes, so the header names that class only through a forward
 * declaration. The templated block calls are defined here, where the implementation's type is
 * complete. They exist in the program only for the riders listed at the end of this file. Any
 * other rider type compiles where it is called but cannot link.
 */
#include "CompressorEngine.h"

#include "CompressorEngineImpl.h"

// A pure virtual destructor still needs a body, because every derived destructor calls it.
CompressorEngineBase::~CompressorEngineBase() {}

//==============================================================================
CompressorEngine::CompressorEngine()
    : impl (new CompressorEngineImpl())
{
}

CompressorEngine::~CompressorEngine()
{
    // impl is owned by this object alone. Copying and assignment are deleted in the header, so no
    // second engine can delete the same pointer.
    delete impl;
}

void CompressorEngine::setSampleRate (float newSampleRate) noexcept { impl->setSampleRate (newSampleRate); }
void CompressorEngine::processMono (float* sample, float key) noexcept { impl->processMono (sample, key); }
void CompressorEngine::processStereo (float* left, float* right, float key) noexcept { impl->processStereo (left, right, key); }
void CompressorEngine::processMonoBlock (float* samples, const float* key, int numSamples) noexcept { impl->processMonoBlock (samples, key, numSamples); }
void CompressorEngine::processStereoBlock (float* left, float* right, const float* key, int numSamples) noexcept { impl->processStereoBlock (left, right, key, numSamples); }
void CompressorEngine::setSidechainDetect (bool shouldDetectFromKey) noexcept { impl->setSidechainDetect (shouldDetectFromKey); }
float CompressorEngine::getGainDb() const noexcept { return impl->getGainDb(); }
void CompressorEngine::reset() noexcept { impl->reset(); }
void CompressorEngine::setAttackIndex (int index) noexcept { impl->setAttackIndex (index); }
void CompressorEngine::setReleaseIndex (int index) noexcept { impl->setReleaseIndex (index); }
void CompressorEngine::setRatioIndex (int index) noexcept { impl->setRatioIndex (index); }
void CompressorEngine::setPrefilter (int index) noexcept { impl->setPrefilter (index); }
void CompressorEngine::setThreshold (float thresholdDb) noexcept { impl->setThreshold (thresholdDb); }
void CompressorEngine::setOutputGainDb (float gainDb) noexcept { impl->setOutputGainDb (gainDb); }

// Defined here rather than in the header because it calls into the implementation. Callers see
// only the declaration and reach these bodies through the explicit instantiations below.
template <typename Rider>
void CompressorEngine::processStereoBlock (float* left, float* right, int numSamples, Rider& rider) noexcept
{
    impl->processStereoBlock (left, right, numSamples, rider);
}

template <typename Rider>
void CompressorEngine::processMonoBlock (float* samples, int numSamples, Rider& rider) noexcept
{
    impl->processMonoBlock (samples, numSamples, rider);
}

// One stereo and one mono instantiation for each rider from KeyRider<0> to KeyRider<3>.
template void CompressorEngine::processStereoBlock (float*, float*, int, KeyRider<0>&) noexcept;
template void CompressorEngine::processStereoBlock (float*, float*, int, KeyRider<1>&) noexcept;
template void CompressorEngine::processStereoBlock (float*, float*, int, KeyRider<2>&) noexcept;
template void CompressorEngine::processStereoBlock (float*, float*, int, KeyRider<3>&) noexcept;
template void CompressorEngine::processMonoBlock (float*, int, KeyRider<0>&) noexcept;
template void CompressorEngine::processMonoBlock (float*, int, KeyRider<1>&) noexcept;
template void CompressorEngine::processMonoBlock (float*, int, KeyRider<2>&) noexcept;
template void CompressorEngine::processMonoBlock (float*, int, KeyRider<3>&) noexcept;
