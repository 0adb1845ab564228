// The keep rules written at build time keep every class and method of the
// host contract, each spelt the way the Java class itself declares it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stage/jni_helper.h"
#include "tests/host/host_contract_rows.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;

// "-keep class X {" ... "}" blocks: the class and its member lines.
std::map<std::string, std::set<std::string>> keepBlocks(const std::string& path) {
    std::map<std::string, std::set<std::string>> blocks;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    const std::string open = "-keep class ";
    std::string current;
    for (std::string line; std::getline(in, line);) {
        // The length test comes first so that the subtraction cannot wrap and the name is not
        // empty. For "-keep class a.B {", 17 characters, the name starts at 12 and is 17 - 12 - 2
        // = 3 long: "a.B".
        if (line.rfind(open, 0) == 0 && line.size() > open.size() + 2 &&
            line.compare(line.size() - 2, 2, " {") == 0) {
            current = line.substr(open.size(), line.size() - open.size() - 2);
            // Creates the entry even when no member follows, so an empty block for a class outside
            // the table still makes the maps differ.
            blocks[current];
        } else if (line == "}") {
            current.clear();
        } else if (!current.empty() && line.rfind("    ", 0) == 0) {
            // Only lines indented by four spaces inside a block count as members; the set makes
            // their order irrelevant.
            blocks[current].insert(line.substr(4));
        }
    }
    return blocks;
}

// Lets Java spell the member line from its own declaration. An empty result means no rule was
// obtained, and the caller stops on it.
std::string keepRuleFromJava(const pipa::test::ContractRow& row) {
    std::string rule;
    EXPECT_TRUE(stage::JniHelper::tryCallStaticStringMethod(
        rule, "com/vantorel/hostsim/TestControl", "keepRule",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", row.javaClass,
        row.name, row.signature));
    return rule;
}

TEST_F(JvmTest, TheKeepRulesNameEveryMethodOfTheTableAndNothingElse) {
    auto blocks = keepBlocks(std::string(PIPA_BINARY_DIR) + "/pipacore-keep.pro");
    std::vector<pipa::test::ContractRow> rows = pipa::test::hostMethodRows();
    for (const auto& row : pipa::test::nativeRows()) rows.push_back(row);
    std::map<std::string, std::set<std::string>> expected;
    for (const auto& row : rows) {
        const std::string rule = keepRuleFromJava(row);
        ASSERT_FALSE(rule.empty()) << row.javaClass << "." << row.name << " is not in Java";
        expected[row.javaClass].insert(rule);
    }
    // Equality works both ways: a class or member missing from the file fails, and so does one
    // that the table does not have.
    EXPECT_EQ(blocks, expected);
}

}  // namespace
