/*
 * Checks that the entry's value comes back as the program path in double quotes, and that both
 * writing and removing can be repeated without an error, using a throwaway registry key.
 */
#include "run/platform/RegistryRunEntry.h"

#include <gtest/gtest.h>
#include <random>
#include <windows.h>

namespace vemto {
namespace {

// A key of the test's own under HKEY_CURRENT_USER, never the real Run key, removed at the end.
class TestRunKey {
public:
    // The random number gives each test run its own key, so two runs at the same time are unlikely
    // to write to or delete each other's entry.
    TestRunKey() : name_(L"Software\\Vemto tests\\Run " + std::to_wstring(std::random_device()())) {}
    ~TestRunKey() { RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str()); }
    const std::wstring& name() const { return name_; }

private:
    std::wstring name_;
};

TEST(RegistryRunEntry, WritesTheQuotedProgramAndRemovesIt) {
    TestRunKey key;
    RegistryRunEntry entry(key.name());
    EXPECT_TRUE(entry.remove()) << "removing an entry that never was is no error";

    const std::filesystem::path program = std::filesystem::path(u8"C:\\维莫 助手\\vemto.exe");
    ASSERT_TRUE(entry.write(program));
    EXPECT_EQ(entry.value(), L"\"" + program.wstring() + L"\"") << "quoted: the path has a space";
    ASSERT_TRUE(entry.write(program)) << "written again over itself";

    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(entry.value().has_value());
    EXPECT_TRUE(entry.remove());
}

} // namespace
} // namespace vemto
