#pragma once
// Named parameters of one call or answer, ordered by name.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgc_parameter.h"

namespace kemo {

// Ordered multimap from name to parameter: ascending by name compared as unsigned
// bytes (a prefix sorts first), equal names in the order they were added. Every
// operation takes the map's own lock, so one map may be shared between threads.
class cgcParameterMap {
  public:
    cgcParameterMap() = default;
    cgcParameterMap(const cgcParameterMap& other);
    cgcParameterMap& operator=(const cgcParameterMap& other);
    virtual ~cgcParameterMap() = default;

    // Inserts after any parameters of the same name.
    void add(cgcParameter parameter);
    // Adds many in their order under one lock (as many single adds would).
    void add_all(std::vector<cgcParameter> parameters);
    // A copy of the first parameter of that name.
    std::optional<cgcParameter> find_first(std::string_view name) const;
    std::size_t count() const;
    void clear();
    // A copy of every parameter in map order.
    std::vector<cgcParameter> items() const;
    // Moves every parameter out in map order, leaving the map empty.
    std::vector<cgcParameter> take_all();

    // Getters by name; an absent name reads as the zero value (0, false, 0.0, "").
    std::int32_t get_int(std::string_view name) const;
    std::int64_t get_bigint(std::string_view name) const;
    bool get_boolean(std::string_view name) const;
    double get_double(std::string_view name) const;
    std::string get_string(std::string_view name) const;

  private:
    // Index of the first parameter named `name`, or npos. Caller holds the lock.
    std::size_t index_of(std::string_view name) const;
    template <typename T>
    T read_first(std::string_view name, T (cgcParameter::*read)() const) const;

    mutable std::mutex mutex_;
    // Kept sorted: calls and answers carry a few dozen parameters at most, where a
    // sorted vector beats a node-based map.
    std::vector<cgcParameter> parameters_;
};

}  // namespace kemo
