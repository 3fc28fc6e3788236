// HXR5SimCrosspoints: the simulated card's own tables of its crosspoint
// fabric, as the card is built: which byte lane of which crosspoint-select
// register drives which input crosspoint, and the input and output
// crosspoints of every widget. The card keeps them apart from the library's
// routing so that a table wrong on one side shows. Constant data; any thread.
#pragma once

#include <cstdint>
#include <vector>

class HXR5SimCrosspoints {
public:
    static constexpr int16_t kNoInput = -1;

    // A crosspoint-select register: lane n (bits 8n..8n+7) holds the output
    // crosspoint that feeds input crosspoint lanes[n]; kNoInput for a lane no
    // input uses.
    struct SelectRegister {
        uint32_t number;
        int16_t lanes[4];
    };
    // The 35 select registers, in the card's table order.
    static const std::vector<SelectRegister>& SelectRegisters();

    // The widgets 0 .. kWidgets - 1 and their crosspoints, ascending, each once.
    static constexpr uint32_t kWidgets = 129;
    struct Widget {
        std::vector<uint8_t> inputs;
        std::vector<uint8_t> outputs;
    };
    // An empty widget for numbers from kWidgets on.
    static const Widget& WidgetOf(uint32_t widget);
};
