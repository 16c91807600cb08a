// Skin packages as they come from outside: well-formed ones, and broken, missing and
// hostile archives, which must all be refused without harm.
#include "web/skin_package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "web/skin_archive.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

// One file to put in a test archive. The name is written as given, so it can also be a path that a
// reader must refuse.
struct Entry {
    std::string name;
    std::string content;
};

class SkinPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test name give each test its own folder, so parallel runs do
        // not disturb one another.
        folder_ = fs::temp_directory_path() /
                  ("kemo_skin_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process number and test may have left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes a ZIP archive with `entries` (deflated) as package `number`.
    fs::path write_package(int number, const std::vector<Entry>& entries) {
        const fs::path file = folder_ / skin_package_name(number);
        int error = 0;
        // ZIP_TRUNCATE starts from an empty archive, so a test can write the same number again and
        // again, as the loop over bad names does.
        zip_t* archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const Entry& e : entries) {
            // The last argument 0 leaves the buffer with the caller. libzip does not copy it and
            // reads it only in zip_close(), so `entries` must live until then.
            zip_source_t* source =
                zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
            const zip_int64_t index =
                zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << e.name;
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        }
        // The file is compressed and written here, so a failure to write shows up in this result
        // and not in the calls above.
        EXPECT_EQ(zip_close(archive), 0);
        return file;
    }

    fs::path folder_;
};

// The color is above the largest signed 32-bit value, 2147483647, so it only fits an unsigned one:
// 4282417407 is 0xFF4080FF.
const char* const kConfig = R"({
    // comments are allowed
    "image": "back.png", "text": "Blue", "url": "http://kemo.test/skins",
    "desc": "A blue sky", "mainalpha": 255, "leftalpha": 200, "rightalpha": 230,
    "color": 4282417407
})";

TEST_F(SkinPackageTest, ReadsConfigAndPicture) {
    write_package(3, {{"skin.config", kConfig}, {"back.png", "PICTURE"}});
    const auto package = read_skin_package(folder_, 3);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->config.image, "back.png");
    EXPECT_EQ(package->config.text, "Blue");
    EXPECT_EQ(package->config.url, "http://kemo.test/skins");
    EXPECT_EQ(package->config.desc, "A blue sky");
    EXPECT_EQ(package->config.mainalpha, 255);
    EXPECT_EQ(package->config.leftalpha, 200);
    EXPECT_EQ(package->config.rightalpha, 230);
    EXPECT_EQ(package->config.color, 0xFF4080FFu);
    EXPECT_EQ(std::string(package->picture.begin(), package->picture.end()), "PICTURE");
}

// Opacities and colors treat excess differently. A leftalpha of 300 becomes 255 and -4 becomes 0,
// but a color of 4294967296, one more than 32 bits can hold, refuses the whole text. A color of -1
// is accepted and gives 0xFFFFFFFF. For refused texts the last two columns are only fillers.
TEST(SkinConfig, Members) {
    struct Case {
        const char* text;
        bool valid;
        int leftalpha;
        std::uint32_t color;
    };
    const Case cases[] = {
        {R"({"image":"a.png"})", true, 255, 0},
        {R"({"image":"a.png","leftalpha":300,"color":-1})", true, 255, 0xFFFFFFFFu},
        {R"({"image":"a.png","leftalpha":-4,"color":16777215})", true, 0, 0x00FFFFFFu},
        {R"({"image":"a.png","color":4294967296})", false, 0, 0},
        {R"({"image":5})", false, 0, 0},
        {R"({"image":"a.png","leftalpha":"high"})", false, 0, 0},
        {R"(["image"])", false, 0, 0},
        {R"({"image":"a.png")", false, 0, 0},
        {R"({"image":"a.png"} trailing)", false, 0, 0},
        {"", false, 0, 0},
    };
    // Nesting past the reader's stack limit is refused, not thrown.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The nesting stands beside a valid image, so its depth alone is the reason for the refusal.
    EXPECT_FALSE(parse_skin_config(R"({"image":"a.png","x":)" + deep + "}"));
    for (const Case& c : cases) {
        const auto config = parse_skin_config(c.text);
        // Stops the test on a mismatch, since the lines below read through the optional.
        ASSERT_EQ(config.has_value(), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(config->leftalpha, c.leftalpha) << c.text;
        EXPECT_EQ(config->color, c.color) << c.text;
    }
}

// mainalpha has a floor of 77, so 0, -20 and 76 all become 77, while leftalpha and rightalpha may
// go down to 0. Missing members count as 255. The value 99999999999 does not fit 32 bits and must
// still end at 255 instead of wrapping. None of these texts names an image, and parsing accepts
// that.
TEST(SkinConfig, OpacitiesKeepTheWindowVisible) {
    struct Case {
        const char* text;
        int mainalpha, leftalpha, rightalpha;
    };
    const Case cases[] = {
        {R"({"mainalpha":0,"leftalpha":0,"rightalpha":0})", 77, 0, 0},
        {R"({"mainalpha":-20})", 77, 255, 255},
        {R"({"mainalpha":76})", 77, 255, 255},
        {R"({"mainalpha":77})", 77, 255, 255},
        {R"({"mainalpha":200,"leftalpha":100,"rightalpha":150})", 200, 100, 150},
        {R"({"mainalpha":255})", 255, 255, 255},
        {R"({"mainalpha":256,"leftalpha":1000,"rightalpha":99999999999})", 255, 255, 255},
        {R"({})", 255, 255, 255},
    };
    for (const Case& c : cases) {
        const auto config = parse_skin_config(c.text);
        ASSERT_TRUE(config) << c.text;
        EXPECT_EQ(config->mainalpha, c.mainalpha) << c.text;
        EXPECT_EQ(config->leftalpha, c.leftalpha) << c.text;
        EXPECT_EQ(config->rightalpha, c.rightalpha) << c.text;
    }
}

TEST_F(SkinPackageTest, BrokenAndMissingPackagesAreRefused) {
    EXPECT_FALSE(read_skin_package(folder_, 1)) << "no file";
    EXPECT_FALSE(read_skin_package(folder_, 0)) << "number 0 is the built-in skin";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(folder_ / skin_package_name(2)) << "this is not a ZIP archive";
    EXPECT_FALSE(read_skin_package(folder_, 2)) << "not an archive";
    std::ofstream(folder_ / skin_package_name(9));
    EXPECT_FALSE(read_skin_package(folder_, 9)) << "empty file";
    write_package(3, {{"back.png", "PICTURE"}});
    EXPECT_FALSE(read_skin_package(folder_, 3)) << "no skin.config";
    write_package(4, {{"skin.config", "{\"image\": \"back.png\""}, {"back.png", "PICTURE"}});
    EXPECT_FALSE(read_skin_package(folder_, 4)) << "bad JSON";
    // The config itself is valid here; the refusal comes from looking up a picture that the
    // archive does not hold.
    write_package(5, {{"skin.config", R"({"image": "other.png"})"}, {"back.png", "PICTURE"}});
    EXPECT_FALSE(read_skin_package(folder_, 5)) << "the picture is missing";
    // parse_skin_config() accepts a config without an image, so it is read_skin_package() that has
    // to refuse it.
    write_package(6, {{"skin.config", R"({"text": "x"})"}, {"back.png", "PICTURE"}});
    EXPECT_FALSE(read_skin_package(folder_, 6)) << "no picture named";

    // A whole package cut short.
    const fs::path whole = write_package(7, {{"skin.config", kConfig}, {"back.png", "PICTURE"}});
    // Shows that the package is good before the cut, so the later refusal is due to the cut alone.
    ASSERT_TRUE(read_skin_package(folder_, 7));
    // A ZIP archive keeps its directory of entries at the end, so the first half has lost it.
    fs::resize_file(whole, fs::file_size(whole) / 2);
    EXPECT_FALSE(read_skin_package(folder_, 7)) << "truncated";
}

TEST_F(SkinPackageTest, NamesThatClimbOutRefuseTheWholeArchive) {
    for (const char* name : {"../back.png", "a/../../back.png", "/etc/back.png", "..",
                             "a\\..\\back.png", "C:back.png"}) {
        // The config and the picture are fine, and nothing asks for the extra entry. Its name
        // alone must make open() fail, so the rest of the package is not used either.
        write_package(1, {{"skin.config", kConfig}, {"back.png", "PICTURE"}, {name, "x"}});
        EXPECT_FALSE(SkinArchive::open(folder_ / skin_package_name(1))) << name;
        EXPECT_FALSE(read_skin_package(folder_, 1)) << name;
    }
    // Two dots are refused only as a whole path component. Inside a longer name, as in "a..b.png"
    // or "..hidden", they are ordinary characters.
    for (const char* name : {"back.png", "pics/back.png", "a..b.png", "..hidden"}) {
        EXPECT_TRUE(SkinArchive::safe_name(name)) << name;
    }
}

TEST_F(SkinPackageTest, ZipBombStopsAtTheEntryLimit) {
    // 64 MiB of zeros deflate to about 64 KiB; the limit allows 1 MiB per entry.
    const std::string zeros(64u << 20, '\0');
    write_package(1, {{"skin.config", R"({"image": "back.png"})"}, {"back.png", zeros}});
    SkinArchiveLimits limits;
    limits.max_entry_bytes = 1u << 20;
    // The archive itself is smaller than the entry limit, so its size on disk gives no hint of
    // what it inflates to.
    EXPECT_LT(fs::file_size(folder_ / skin_package_name(1)), 1u << 20);
    EXPECT_FALSE(read_skin_package(folder_, 1, limits));
    const auto archive = SkinArchive::open(folder_ / skin_package_name(1), limits);
    ASSERT_TRUE(archive);
    // The limit works per entry: open() succeeds, the large picture is refused, and the small
    // config in the same archive can still be read.
    EXPECT_FALSE(archive->read("back.png"));
    EXPECT_TRUE(archive->read("skin.config"));
}

TEST_F(SkinPackageTest, ZipBombThatUnderstatesItsSizeStopsAtTheLimit) {
    // The headers claim 1000 bytes; the data inflates to 8 MiB. Reading must stop at the
    // limit (or at the size check of the library), never hold the whole.
    const std::string zeros(8u << 20, '\0');
    const fs::path file =
        write_package(1, {{"skin.config", R"({"image": "back.png"})"}, {"back.png", zeros}});
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Patch the uncompressed size (offset 22 in a local header, 24 in a central one) of
    // the picture's headers.
    auto patch = [&](const char* signature, std::size_t size_offset, std::size_t name_offset) {
        std::size_t at = 0;
        while ((at = bytes.find(signature, at, 4)) != std::string::npos) {
            // The name follows the fixed part of a header, so comparing at that offset leaves the
            // headers of skin.config unchanged.
            if (bytes.compare(at + name_offset, 8, "back.png") == 0) {
                // Little-endian bytes: 0xe8 and 0x03 make 0x03E8, which is 1000.
                const unsigned char small[4] = {0xe8, 0x03, 0, 0};
                bytes.replace(at + size_offset, 4, reinterpret_cast<const char*>(small), 4);
            }
            // Steps past the signature just found; otherwise find() would return the same place
            // forever.
            at += 4;
        }
    };
    // The size is stored twice, in the local header and in the central directory, and both must
    // tell the same false number.
    patch("PK\x03\x04", 22, 30);
    patch("PK\x01\x02", 24, 46);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    SkinArchiveLimits limits;
    limits.max_entry_bytes = 1u << 20;
    // Refusing at open() is as good as refusing at read(). The test accepts either, as long as the
    // picture is not returned.
    const auto archive = SkinArchive::open(file, limits);
    if (archive) {
        EXPECT_FALSE(archive->read("back.png"));
    }
    EXPECT_FALSE(read_skin_package(file, limits));
}

TEST_F(SkinPackageTest, EntryCountNameLengthAndArchiveSizeAreBounded) {
    std::vector<Entry> many = {{"skin.config", kConfig}, {"back.png", "PICTURE"}};
    // Ten extras and the two real files make 12 entries: a limit of 8 refuses them, while a limit
    // of exactly 12 lets them through.
    for (int i = 0; i < 10; ++i) many.push_back({"extra" + std::to_string(i), "x"});
    write_package(1, many);
    SkinArchiveLimits limits;
    limits.max_entries = 8;
    EXPECT_FALSE(read_skin_package(folder_, 1, limits)) << "too many entries";
    limits.max_entries = 12;
    EXPECT_TRUE(read_skin_package(folder_, 1, limits));

    write_package(
        2, {{"skin.config", kConfig}, {"back.png", "PICTURE"}, {std::string(300, 'n'), "x"}});
    EXPECT_FALSE(read_skin_package(folder_, 2)) << "name too long";

    std::string noise(4096, '\0');  // does not compress
    std::uint32_t state = 1;
    // A fixed sequence, the same in each run. Unsigned arithmetic wraps without harm, and the top
    // byte is taken: the first state is 1103515245 + 12345 = 1103527590, whose top byte is 65.
    for (char& c : noise) c = char((state = state * 1103515245u + 12345u) >> 24);
    write_package(3, {{"skin.config", kConfig}, {"back.png", noise}});
    EXPECT_TRUE(read_skin_package(folder_, 3, limits));
    // The same archive passed one line earlier. Its 4096 bytes of noise keep it above 1024 bytes,
    // so only the new limit can refuse it.
    limits.max_archive_bytes = 1024;
    EXPECT_FALSE(read_skin_package(folder_, 3, limits)) << "archive too large";
}

}  // namespace
}  // namespace kemo
