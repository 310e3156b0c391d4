#pragma once

/** The parameter IDs: stable across host automation, state, presets and editor attachments. */
namespace ParameterIds
{
inline constexpr const char* wetDry = "knob1";
inline constexpr const char* inputGain = "knob2";
inline constexpr const char* threshold = "knob3";
inline constexpr const char* ratio = "knob4";
inline constexpr const char* attack = "knob5";
inline constexpr const char* release = "knob6";
inline constexpr const char* makeupGain = "knob7";
inline constexpr const char* freq = "knob8";
inline constexpr const char* lift = "knob9";
inline constexpr const char* autoGain = "AutoGain power";
inline constexpr const char* sideChain = "sideChain power";
inline constexpr const char* transX = "transX power";
inline constexpr const char* oversampling = "os";

/** The nine knobs in their numbered order, knob 1 first. */
inline constexpr const char* knobs[] = { wetDry, inputGain, threshold, ratio, attack, release, makeupGain, freq, lift };
} // namespace ParameterIds
