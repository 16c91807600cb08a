/*
 * Keeps parameters in one vector sorted by name; each way in preserves that order, because lookups
 * are binary searches. add places one item, add_all sorts a batch and merges it, and copying takes
 * over items another map has already sorted. The typed getters share read_first, which finds and
 * converts under the lock. Results leave by value, so none refers to storage another thread could
 * change.
 */
#include "cgc_parameter_map.h"

#include <algorithm>
#include <iterator>

namespace kemo {
namespace {

// std::string_view compares through char_traits<char>, which orders bytes as
// unsigned char: exactly the wire order.
bool name_less(const cgcParameter& p, std::string_view name) { return p.name() < name; }
// upper_bound passes the sought name first, so the arguments are reversed compared with name_less.
bool less_name(std::string_view name, const cgcParameter& p) { return name < p.name(); }

}  // namespace

cgcParameterMap::cgcParameterMap(const cgcParameterMap& other) : parameters_(other.items()) {}

cgcParameterMap& cgcParameterMap::operator=(const cgcParameterMap& other) {
    if (this != &other) {
        // items() takes and releases the other map's lock before this one is taken. Never holding
        // both keeps two threads running a = b and b = a from deadlocking.
        std::vector<cgcParameter> copy = other.items();
        std::lock_guard lock(mutex_);
        parameters_ = std::move(copy);
    }
    return *this;
}

void cgcParameterMap::add(cgcParameter parameter) {
    std::lock_guard lock(mutex_);
    // Lands behind the last equal name: adding b to a, b, c inserts at index 2. The search reads
    // the parameter's name, so it must come before the move.
    auto at = std::upper_bound(parameters_.begin(), parameters_.end(),
                               std::string_view(parameter.name()), less_name);
    parameters_.insert(at, std::move(parameter));
}

void cgcParameterMap::add_all(std::vector<cgcParameter> parameters) {
    // A stable sort keeps equal names in their order, behind those already present.
    // Senders write parameters in map order, so the sort is usually skipped.
    const auto by_name = [](const cgcParameter& a, const cgcParameter& b) {
        return a.name() < b.name();
    };
    if (!std::is_sorted(parameters.begin(), parameters.end(), by_name)) {
        std::stable_sort(parameters.begin(), parameters.end(), by_name);
    }
    // The batch is sorted before locking, so other threads wait only for the merge.
    std::lock_guard lock(mutex_);
    if (parameters_.empty()) {
        parameters_ = std::move(parameters);
        return;
    }
    std::vector<cgcParameter> merged;
    merged.reserve(parameters_.size() + parameters.size());
    // On equal names std::merge takes from the first range, so the existing parameters must be
    // passed first to stay ahead.
    std::merge(std::make_move_iterator(parameters_.begin()),
               std::make_move_iterator(parameters_.end()),
               std::make_move_iterator(parameters.begin()),
               std::make_move_iterator(parameters.end()), std::back_inserter(merged), by_name);
    parameters_ = std::move(merged);
}

std::size_t cgcParameterMap::index_of(std::string_view name) const {
    // Gives the earliest added of equal names, but lands on a larger name when the sought one is
    // absent, hence the equality check.
    auto at = std::lower_bound(parameters_.begin(), parameters_.end(), name, name_less);
    if (at == parameters_.end() || at->name() != name) return std::string_view::npos;
    return static_cast<std::size_t>(at - parameters_.begin());
}

std::optional<cgcParameter> cgcParameterMap::find_first(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::size_t i = index_of(name);
    if (i == std::string_view::npos) return std::nullopt;
    return parameters_[i];
}

std::size_t cgcParameterMap::count() const {
    std::lock_guard lock(mutex_);
    return parameters_.size();
}

void cgcParameterMap::clear() {
    std::lock_guard lock(mutex_);
    parameters_.clear();
}

std::vector<cgcParameter> cgcParameterMap::items() const {
    std::lock_guard lock(mutex_);
    return parameters_;
}

std::vector<cgcParameter> cgcParameterMap::take_all() {
    std::lock_guard lock(mutex_);
    std::vector<cgcParameter> all = std::move(parameters_);
    parameters_.clear();
    return all;
}

template <typename T>
T cgcParameterMap::read_first(std::string_view name, T (cgcParameter::*read)() const) const {
    // Held across lookup and read, since an index is valid only while no other thread changes the
    // vector.
    std::lock_guard lock(mutex_);
    std::size_t i = index_of(name);
    // An absent name reads like a pointer parameter: the zero value of every getter.
    return i == std::string_view::npos ? T{} : (parameters_[i].*read)();
}

std::int32_t cgcParameterMap::get_int(std::string_view name) const {
    return read_first(name, &cgcParameter::as_int);
}

std::int64_t cgcParameterMap::get_bigint(std::string_view name) const {
    return read_first(name, &cgcParameter::as_bigint);
}

bool cgcParameterMap::get_boolean(std::string_view name) const {
    return read_first(name, &cgcParameter::as_boolean);
}

double cgcParameterMap::get_double(std::string_view name) const {
    return read_first(name, &cgcParameter::as_double);
}

std::string cgcParameterMap::get_string(std::string_view name) const {
    return read_first(name, &cgcParameter::as_string);
}

}  // namespace kemo
