#pragma once

#include "platform/report/Canvas.h"

#include <optional>

class TPeripheriquePDF;

// The print engine as its elements see it. A multi-thread engine prints PDF through a device of its
// own; the others share the program-wide one.
class TImpressionMQT
{
public:
    virtual ~TImpressionMQT() = default;
    // The engine's own PDF device, or nullptr.
    TPeripheriquePDF *PeripheriquePDF = nullptr;
    // The comment zones' font, from the style file when it has one.
    std::optional<TFont> FontZoneCommentaire;
};
