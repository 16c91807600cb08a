// Building a region catalogue or a word list and looking a city up must not touch the heap:
// every request builder and picker builds its own catalogue. This program counts calls of
// the global allocation functions around those operations.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "info/city_list.h"
#include "info/keyword_list.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kemo {
namespace {

TEST(NoAllocation, BuildingAndLookingUp) {
    long found = 0;
    const long before = g_allocations.load();
    for (std::string_view name : {"石家庄", "无锡", "台湾", "大兴", "纽约", ""}) {
        const CCityList cities;
        found += static_cast<long>(cities.get_area_code(name).size());
        found += static_cast<long>(cities.find_province(name).size());
        found += cities.get_city_id(name);
        const CCityList copy = cities;
        found += static_cast<long>(copy.get_area_code(name).size());
        const CKeyWordList words;
        const CKeyWordList words_copy = words;
        found += static_cast<long>(sizeof(words_copy));
    }
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_GT(found, 0);
}

TEST(NoAllocation, TheCounterSeesAllocations) {
    const long before = g_allocations.load();
    std::vector<std::string> out;
    CCityList().get_provinces(out);
    EXPECT_GT(g_allocations.load(), before);
}

}  // namespace
}  // namespace kemo
