#pragma once
// Two simulated chat clients on the in-memory desktop, cascaded as a desktop places them
// (the second stands in front), and the message-log lines a routine writes.

#include <algorithm>
#include <string>
#include <vector>

#include "memory_desktop_fixture.h"
#include "sim/client.h"
#include "sim/scenario.h"

namespace korvane::testing {

class TwoClientsTest : public MemoryDesktopTest {
protected:
    sim::SimClient first{desktop, sim::scenario::account("小柯助手", "wxid_korvane_demo1"), 100, 60};
    sim::SimClient second{desktop, sim::scenario::account("运营小号", "wxid_korvane_demo2"), 140, 100};
    std::vector<std::string> log;
    LineSink sink = [this](const std::string& l) { log.push_back(l); };

    long count_prefix(const std::string& prefix) const {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

}  // namespace korvane::testing
