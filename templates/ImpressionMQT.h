#pragma once

class TPeripheriquePDF;

// The print engine as its elements see it. A multi-thread engine prints PDF through a device of its
// own; the others share the program-wide one.
class TImpressionMQT
{
public:
    virtual ~TImpressionMQT() = default;
    // The engine's own PDF device, or nullptr.
    TPeripheriquePDF *PeripheriquePDF = nullptr;
};
