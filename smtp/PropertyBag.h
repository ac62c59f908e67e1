// The host's property store as the mail control sees it: string values kept
// under property names. A read that fails gives nothing (or throws); the
// control then skips that property.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kyd::smtp {

class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual std::optional<std::string> read(const std::string& name) = 0;
    virtual void write(const std::string& name, const std::string& value) = 0;
};

// An in-memory store that keeps the order of writing (a rewritten name keeps
// its place).
class MemoryPropertyBag : public PropertyBag {
public:
    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& value) override;

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace kyd::smtp
