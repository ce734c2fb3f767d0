// Fakes for the update coordinator's three services: a reader whose reads wait until the
// test answers them, a clock the test sets, and an opener that records what it opened.
#pragma once

#include "core/updates/AppClock.h"
#include "core/updates/AppURLOpener.h"
#include "core/updates/UpdateReading.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

class FakeUpdateReader final : public UpdateReading {
public:
    std::unique_ptr<UpdateReadTask> readUpdate(Completion completion) override {
        const std::size_t id = ++started;
        pending.emplace(id, std::move(completion));
        return std::make_unique<Task>(*this, id);
    }

    // Answers the oldest read still waiting; false when none waits.
    bool answer(UpdateReadOutcome outcome) {
        if (pending.empty())
            return false;
        auto completion = std::move(pending.begin()->second);
        pending.erase(pending.begin());
        completion(std::move(outcome));
        return true;
    }
    // Answers a read that was already abandoned, as a late network answer would arrive.
    bool answerAbandoned(UpdateReadOutcome outcome) {
        if (abandoned.empty())
            return false;
        auto completion = std::move(abandoned.front());
        abandoned.erase(abandoned.begin());
        completion(std::move(outcome));
        return true;
    }

    std::size_t started = 0;
    std::size_t cancelled = 0;
    std::map<std::size_t, Completion> pending;
    std::vector<Completion> abandoned;

private:
    class Task final : public UpdateReadTask {
    public:
        Task(FakeUpdateReader& reader, std::size_t id) : reader(reader), id(id) {}
        ~Task() override {
            if (auto it = reader.pending.find(id); it != reader.pending.end()) {
                ++reader.cancelled;
                reader.abandoned.push_back(std::move(it->second));
                reader.pending.erase(it);
            }
        }

    private:
        FakeUpdateReader& reader;
        std::size_t id;
    };
};

class FakeClock final : public AppClock {
public:
    std::chrono::system_clock::time_point now() const override { return time; }
    std::chrono::system_clock::time_point time =
        std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9};
};

class FakeOpener final : public AppURLOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        if (onOpen)
            onOpen();
        return succeeds;
    }
    std::vector<std::string> opened;
    bool succeeds = true;
    std::function<void()> onOpen;
};

} // namespace quillet::test
