#pragma once

// Knobs. Angles are clockwise from straight up; lighting stays fixed while the knob turns.

#include "DrawingKit.h"

namespace artwork
{
struct KnobScale
{
    int steps = 0; // 0 for a continuous knob
    float sweepDegrees = 270.0f;
};

inline const KnobScale continuousKnob { 0, 270.0f };
inline const KnobScale ratioKnob { 4, 150.0f };
inline const KnobScale timeKnob { 6, 250.0f };
inline const KnobScale freqKnob { 5, 240.0f };

/** The pointer's angle in radians for a proportion 0 to 1 of the sweep. */
float knobAngle (const KnobScale& scale, float proportion) noexcept;

/** The knob's outer radius in pixels for a 60 or 117 pixel frame. */
float knobRadius (int frameSize) noexcept;

/** The knob's soft shadow on the panel; it never turns, so it is printed on the plate. */
void drawKnobShadow (juce::Graphics& g, juce::Point<float> c, float radius);

/** A square film strip of the knob turning over its sweep, one frame per step of a stepped knob. */
Picture knobStrip (int size, int frames, const KnobScale& scale);
} // namespace artwork
