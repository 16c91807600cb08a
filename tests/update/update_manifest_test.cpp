// The manifest's signature and the verified download: what is offered, what is kept.
#include "update/update_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "local_http_server.h"
#include "platform/deployment_settings.h"
#include "test_update_key.h"
#include "update/update_check.h"
#include "update/update_download.h"
#include "web/http_getter.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

// Signs manifests with this run's test key and checks how the client side treats them. The plain
// tests change one member at a time and expect the signature to fail, or feed the parser odd
// input. The table test serves one manifest and one program file from a local server and takes
// them through the check and then through the verified download. An offer depends on signature and
// version, while keeping the file depends on its size and hash as well, so a case can be offered
// and still leave no file.
const UpdateSecretSeed& test_seed() { return test::test_update_seed(); }

UpdatePublicKey test_key() { return test::test_update_key(); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the raw buffer, so white space and zero bytes survive; a file that cannot be opened
    // gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns a fresh folder for one test and removes it with its contents at the end of the scope.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/kemo-update-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST(UpdateKeys, ADefaultBuildAndDefaultSettingsDoNotTrustTheTestKey) {
    // The build knows no key of its own; the tests' key is only what they hand over.
    const std::optional<UpdatePublicKey> key =
        update_public_key_for(DeploymentSettings{}.update_public_key);
    // An empty optional also differs from one that holds the test key, so having no key at all
    // passes here.
    EXPECT_NE(key, std::optional<UpdatePublicKey>(test_key()));
    EXPECT_NE(built_in_update_public_key(), std::optional<UpdatePublicKey>(test_key()));
    // A deployment may name a key of its own; the tests name the test key so.
    const std::string hex = encode_hex(test_key().data(), test_key().size());
    EXPECT_EQ(update_public_key_for(hex), std::optional<UpdatePublicKey>(test_key()));
}

TEST(UpdateManifest, SignedTextRefusesLineBreaksSoNoTwoManifestsShareIt) {
    UpdateManifest a;
    a.ver_code = 67;
    // The version name carries a second line that reads like a url member. Without a signed text
    // there is nothing to sign, so sign_manifest fails too.
    a.ver_name = "1.0.6.6\nurl=http://evil/";
    a.url = "http://good/";
    EXPECT_FALSE(manifest_signed_text(a).has_value());
    EXPECT_FALSE(sign_manifest(a, test_seed()));
}

TEST(UpdateManifest, AnyChangedSignedMemberBreaksTheSignature) {
    // The 0 is "isimm" and the last, empty member is the signature, which sign_manifest fills in.
    UpdateManifest m{67, "1.0.6.6", "http://127.0.0.1/kemo-client", 0, sha256_hex("x"), ""};
    ASSERT_TRUE(sign_manifest(m, test_seed()));
    ASSERT_TRUE(manifest_signature_valid(m, test_key()));
    auto changed = m;
    changed.ver_code = 68;
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
    // Starting again from the signed original keeps the next failure down to a single member.
    changed = m;
    changed.url += "x";
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
    changed = m;
    changed.sha256 = sha256_hex("y");
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
    changed = m;
    changed.ver_name = "1.0.6.7";
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
    // "isimm" decides whether the client closes at once: it is signed too.
    changed = m;
    changed.isimm = 1;
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
    // Printing and parsing must give back the signed members unchanged, or the signature would no
    // longer fit.
    const std::optional<UpdateManifest> parsed = parse_update_manifest(manifest_json(m));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(manifest_signature_valid(*parsed, test_key()));
    std::string body = manifest_json(m);
    const std::size_t at = body.find("\"isimm\":0");
    ASSERT_NE(at, std::string::npos) << body;
    // The text found is nine characters long: seven for the quoted name, one for the colon, one
    // for the digit.
    body.replace(at, 9, "\"isimm\":1");
    const std::optional<UpdateManifest> tampered = parse_update_manifest(body);
    ASSERT_TRUE(tampered.has_value());
    EXPECT_TRUE(tampered->immediate());
    EXPECT_FALSE(manifest_signature_valid(*tampered, test_key()));
    // Another key's signature is no signature.
    UpdateSecretSeed other{};
    other[0] = 1;
    changed = m;
    // This signature fits the members it was made for; just the key differs.
    ASSERT_TRUE(sign_manifest(changed, other));
    EXPECT_FALSE(manifest_signature_valid(changed, test_key()));
}

TEST(UpdateCheck, AddressCarriesTheBuildConstantsAndTheEncodedIdentity) {
    // The base ends in a slash, yet one slash stands before Update.aspx. 张 becomes its three UTF-8
    // bytes, %E5%BC%A0. The version is written out here, so a new build version changes this text.
    EXPECT_EQ(update_check_url("http://h:8888/", {"张三", "北京"}, "TOKEN"),
              "http://h:8888/Update.aspx?appid=C04F7B1E93A2D6580B7E14F2A9C3D861"
              "&uid=%E5%BC%A0%E4%B8%89&ver=1.0.6.5&vercode=66"
              "&city=%E5%8C%97%E4%BA%AC&s=TOKEN");
}

// One manifest served by the back end, and what becomes of it.
struct ManifestCase {
    const char* name;
    int ver_code;
    // Applied at different points: to the finished signature, the served file, the size limit or
    // the JSON text.
    enum Fault { kNone, kBadSignature, kHashMismatch, kOversize, kUnparsable, kNoSignature } fault;
    // What check_for_update returns.
    bool offered;
    // Whether fetch_verified_update succeeds and leaves the program at the target.
    bool file_kept;
};

class ManifestTable : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestTable, OffersAndKeepsOnlyWhatIsSignedAndMatches) {
    const ManifestCase& c = GetParam();
    const std::string program = "#!/bin/sh\necho new build\n" + std::string(4096, 'p');
    UpdateManifest m;
    m.ver_code = c.ver_code;
    m.ver_name = "1.0.6." + std::to_string(c.ver_code - 61);
    m.isimm = 1;

    testing::LocalHttpServer server;
    std::string body;
    // Captured by reference: the text is filled in later, since the manifest needs the address of
    // the started server.
    server.http().Get("/Update.aspx", [&body](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, "application/json");
    });
    const std::string served =
        c.fault == ManifestCase::kHashMismatch ? program + "tampered" : program;
    server.http().Get("/files/kemo-client",
                      [&served](const httplib::Request&, httplib::Response& r) {
                          r.set_content(served, "application/octet-stream");
                      });
    server.start();

    m.url = server.base() + "/files/kemo-client";
    m.sha256 = sha256_hex(program);
    ASSERT_TRUE(sign_manifest(m, test_seed()));
    // Changed after signing; swapping to '1' or '0' is sure to alter the character and keeps the
    // length.
    if (c.fault == ManifestCase::kBadSignature) m.signature[5] = m.signature[5] == '0' ? '1' : '0';
    if (c.fault == ManifestCase::kNoSignature) m.signature.clear();
    // Forty characters end well before the closing brace.
    body = c.fault == ManifestCase::kUnparsable ? manifest_json(m).substr(0, 40) : manifest_json(m);

    TempFolder folder;
    const fs::path target = update_download_target(folder.path());
    // An earlier file at the target never survives an update attempt that fails.
    std::ofstream(target) << "stale";

    const HttpGetter getter;
    UpdateManifest got;
    EXPECT_EQ(check_for_update(getter, server.base(), {"demo", "北京"}, test_key(), got),
              c.offered);
    // One byte less than the file, so the smallest possible excess is already refused.
    const std::size_t bound =
        c.fault == ManifestCase::kOversize ? program.size() - 1 : kMaxUpdateBytes;
    const std::optional<UpdateManifest> verified =
        fetch_verified_update(getter, server.base(), {"demo", "北京"}, test_key(), target, bound);
    EXPECT_EQ(verified.has_value(), c.file_kept);
    if (verified) {
        EXPECT_EQ(verified->url, m.url);
        EXPECT_TRUE(verified->immediate());
    }
    if (c.fault == ManifestCase::kHashMismatch) {
        // The fetch above reports just success or failure; a direct download of the offered
        // manifest names the reason.
        EXPECT_EQ(download_update(getter, got, target), DownloadOutcome::kHashMismatch);
    }
    // In same_version nothing is offered, yet the stale file must be gone as well.
    EXPECT_EQ(fs::exists(target), c.file_kept) << c.name;
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    if (c.file_kept) {
        EXPECT_EQ(read_file(target), program);
        const auto perms = fs::status(target).permissions();
        EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
        // Program files are executable for the owner and closed to group and others.
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestTable,
    ::testing::Values(ManifestCase{"same_version", 66, ManifestCase::kNone, false, false},
                      ManifestCase{"newer_version", 67, ManifestCase::kNone, true, true},
                      ManifestCase{"bad_signature", 67, ManifestCase::kBadSignature, false, false},
                      ManifestCase{"no_signature", 67, ManifestCase::kNoSignature, false, false},
                      ManifestCase{"hash_mismatch", 67, ManifestCase::kHashMismatch, true, false},
                      ManifestCase{"oversize", 67, ManifestCase::kOversize, true, false},
                      ManifestCase{"unparsable", 67, ManifestCase::kUnparsable, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateManifest, WrongMemberTypesDoNotParse) {
    EXPECT_FALSE(parse_update_manifest(R"({"VerCode":"67"})").has_value());
    EXPECT_FALSE(parse_update_manifest(R"({"VerCode":67,"url":5})").has_value());
    EXPECT_FALSE(parse_update_manifest("[67]").has_value());
    // A comment line before the object is accepted, and so are missing members: parsing does not
    // ask for a signature.
    auto m = parse_update_manifest("// newest\n{\"VerCode\":67,\"isimm\":1}");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->ver_code, 67);
    EXPECT_TRUE(m->immediate());
}

}  // namespace
}  // namespace kemo
