#include "FilmStripComponent.h"

#include <limits>

FilmStripComponent::FilmStripComponent (std::atomic<float>& value, float opacity)
    : _value (value)
    , _opacity (opacity)
{
}

FilmStripComponent::~FilmStripComponent() = default;

void FilmStripComponent::setFilmstrip (juce::Image filmStrip, size_t numFrames)
{
    _filmStrip = std::move (filmStrip);
    _numFrames = numFrames;
    startTimerHz (30);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (! _filmStrip.isValid() || _numFrames == 0)
        return;

    // More frames than rows leaves no row per frame: nothing to show.
    const auto frameHeight = (int) ((size_t) _filmStrip.getHeight() / _numFrames);

    if (frameHeight == 0)
        return;

    const auto lastFrame = (int) _numFrames - 1;

    // NaN fails every comparison, so it lands on frame 0 with the negatives.
    auto value = _value.load();

    if (! (value > 0.0f))
        value = 0.0f;

    // Truncated, not rounded; a product beyond int's range is past the last frame anyway.
    const auto product = value * (float) _numFrames;
    const auto frame = product < (float) std::numeric_limits<int>::max()
                           ? juce::jmin ((int) product, lastFrame)
                           : lastFrame;

    g.setOpacity (_opacity);
    g.drawImage (_filmStrip,
                 0, 0, getWidth(), getHeight(),
                 0, frameHeight * frame, _filmStrip.getWidth(), frameHeight,
                 false);
}
