#pragma once
// A tool runner for tests: records every argument list and answers from a
// script (by program name), so desktop backends test without their desktop.

#include "platform/desktop/ToolRunner.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class FakeToolRunner : public platform::IToolRunner {
public:
    using Script = std::function<platform::TToolResult(const std::vector<std::string> &args)>;

    platform::TToolResult Run(const std::vector<std::string> &args, int timeoutMs) override {
        runs.push_back(args);
        timeouts.push_back(timeoutMs);
        if (auto it = scripts.find(args.empty() ? "" : args[0]); it != scripts.end())
            return it->second(args);
        platform::TToolResult ok;
        ok.started = true;
        ok.exitCode = 0;
        return ok;
    }
    bool Spawn(const std::vector<std::string> &args) override {
        spawns.push_back(args);
        return true;
    }

    std::map<std::string, Script> scripts;
    std::vector<std::vector<std::string>> runs;
    std::vector<int> timeouts;
    std::vector<std::vector<std::string>> spawns;
};

// Installs a fake runner for the lifetime of the object.
class ScopedToolRunner {
public:
    ScopedToolRunner() : m_fake(std::make_shared<FakeToolRunner>()), m_previous(platform::SetToolRunner(m_fake)) {}
    ~ScopedToolRunner() { platform::SetToolRunner(m_previous); }
    FakeToolRunner *operator->() { return m_fake.get(); }
    FakeToolRunner &operator*() { return *m_fake; }

private:
    std::shared_ptr<FakeToolRunner> m_fake;
    std::shared_ptr<platform::IToolRunner> m_previous;
};

} // namespace testing_support
