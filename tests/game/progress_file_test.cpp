#include "game/progress_file.h"

#include <gtest/gtest.h>

namespace kelbix {
namespace {

using List = ProgressFile::List;
using Value = ProgressFile::Value;

// A document with every kind of value, and the exact text it is written as.
ProgressFile sample_document() {
    ProgressFile doc;
    doc.set("progress", "level", std::int64_t{13});
    doc.set("progress", "money", std::int64_t{-250});
    doc.set("progress", "completed_level_ids", List{std::int64_t{1}, std::string("12"), std::int64_t{-3}});
    doc.set("content", "unlocked_pack_ids", List{});
    doc.set("content", "active_pack_ids", List{std::string("default"), std::string("starter-ocean")});
    doc.set("gallery", "discovered_image_paths",
            List{std::string("res://image_packs/default/caf\xc3\xa9 \xe2\x98\x95.png"),
                 std::string("a \"quoted\" \\ path\\"), std::string("")});
    doc.set("gallery", "title", std::string("Ni\xc3\xb1o \"uno\""));
    return doc;
}

constexpr const char* SAMPLE_TEXT =
    "[progress]\n"
    "\n"
    "level=13\n"
    "money=-250\n"
    "completed_level_ids=[1, \"12\", -3]\n"
    "\n"
    "[content]\n"
    "\n"
    "unlocked_pack_ids=[]\n"
    "active_pack_ids=[\"default\", \"starter-ocean\"]\n"
    "\n"
    "[gallery]\n"
    "\n"
    "discovered_image_paths=[\"res://image_packs/default/caf\xc3\xa9 \xe2\x98\x95.png\", "
    "\"a \\\"quoted\\\" \\\\ path\\\\\", \"\"]\n"
    "title=\"Ni\xc3\xb1o \\\"uno\\\"\"\n";

TEST(ProgressFileTest, WritesTheExactText) { EXPECT_EQ(sample_document().serialize(), SAMPLE_TEXT); }

TEST(ProgressFileTest, RoundTripIsExact) {
    ProgressFile doc = sample_document();
    // Extremes of the number range and a text holding a line break and a lone "\r".
    doc.set("progress", "big", std::int64_t{INT64_MAX});
    doc.set("progress", "small", std::int64_t{INT64_MIN});
    doc.set("gallery", "odd", std::string("two\nlines\r and [brackets], = signs"));
    const auto back = ProgressFile::parse(doc.serialize());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, doc);
    EXPECT_EQ(back->serialize(), doc.serialize());
}

TEST(ProgressFileTest, SetReplacesInPlaceAndGetFindsBySectionAndKey) {
    ProgressFile doc = sample_document();
    doc.set("progress", "level", std::int64_t{7});
    ASSERT_NE(doc.get("progress", "level"), nullptr);
    EXPECT_EQ(*doc.get("progress", "level"), Value(std::int64_t{7}));
    EXPECT_EQ(doc.sections()[0].entries[0].key, "level");  // still first
    EXPECT_EQ(doc.get("content", "level"), nullptr);
    EXPECT_EQ(doc.get("nowhere", "level"), nullptr);
}

// Texts in the syntax that are not quite what the writer makes.
TEST(ProgressFileTest, ReadsLooserSpellings) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        Value expected;
    };
    const Case cases[] = {
        {"[p]\r\nk=1\r\n", "p", "k", std::int64_t{1}},
        {"\n  \t\n[p]\n\n\n  k=2  \t\n\n", "p", "k", std::int64_t{2}},
        {"  [p]  \nk=3", "p", "k", std::int64_t{3}},  // no line break at the end
        {"[p]\nk=[1,\"a\" ,  -2 ]\n", "p", "k", List{std::int64_t{1}, std::string("a"), std::int64_t{-2}}},
        {"[p]\nk=[ ]\n", "p", "k", List{}},
        {"[p]\nk=\"\"\n", "p", "k", std::string()},
        {"[p]\nk=\"a\nb\"\n", "p", "k", std::string("a\nb")},
        {"[p]\nk=007\n", "p", "k", std::int64_t{7}},
        {"[p]\nk=-0\n", "p", "k", std::int64_t{0}},
        {"[p]\nk=1\nk=\"later\"\n", "p", "k", std::string("later")},
        {"[p]\nk=1\n[q]\nj=2\n[p]\nk=5\n", "p", "k", std::int64_t{5}},
        {"[a.b-c_1]\nx.y-z_2=1\n", "a.b-c_1", "x.y-z_2", std::int64_t{1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto doc = ProgressFile::parse(c.text);
        ASSERT_TRUE(doc.has_value());
        ASSERT_NE(doc->get(c.section, c.key), nullptr);
        EXPECT_EQ(*doc->get(c.section, c.key), c.expected);
    }
}

TEST(ProgressFileTest, EmptyTextAndEmptySectionsAreReadable) {
    const auto empty = ProgressFile::parse("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->sections().empty());

    const auto headers = ProgressFile::parse("[a]\n\n[b]\n[a]\n");
    ASSERT_TRUE(headers.has_value());
    ASSERT_EQ(headers->sections().size(), 2u);
    EXPECT_EQ(headers->sections()[0].name, "a");
    EXPECT_EQ(headers->sections()[1].name, "b");
}

TEST(ProgressFileTest, RejectsTextOutsideTheSyntax) {
    const char* bad[] = {
        "level=1\n",                      // a key before any header
        "[p]\nlevel = 1\n",               // blanks around "="
        "[p]\nlevel =1\n",
        "[p]\nlevel= 1\n",
        "[p]\nlevel\n",                   // no "="
        "[p]\n=1\n",                      // no key
        "[p]\nlevel=\n",                  // no value
        "[p]\nle vel=1\n",
        "[p]\nlevel=1 2\n",               // more after the value
        "[p]\nlevel=abc\n",               // a bare word
        "[p]\nlevel=+1\n",
        "[p]\nlevel=-\n",
        "[p]\nlevel=1.5\n",
        "[p]\nlevel=99999999999999999999\n",  // beyond 64 bits
        "[p\nlevel=1\n",                  // unterminated header
        "[]\nlevel=1\n",
        "[p q]\n",
        "[p] x\n",
        "[p]\nk=\"abc\n",                 // unterminated text
        "[p]\nk=\"abc\\\"\n",             // the closing quote escaped
        "[p]\nk=\"a\\nb\"\n",             // an escape other than \" and \\.
        "[p]\nk=\"a\"b\n",
        "[p]\nk=[1, 2\n",                 // unterminated list
        "[p]\nk=[1,]\n",                  // trailing comma
        "[p]\nk=[,1]\n",
        "[p]\nk=[1 2]\n",
        "[p]\nk=[[1]]\n",                 // a list in a list
        "[p]\nk=[1,\n2]\n",               // a list across lines
        "[p]\nk=1\r\r\n",
        "[p]\n# comment\n",
        "\xef\xbb\xbf[p]\nk=1\n",         // a byte-order mark
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ProgressFile::parse(text).has_value());
    }
}

// A long file read in one pass must still keep every key in its first place with its last value,
// and count the values it dropped for a repeat.
TEST(ProgressFileTest, ManyKeysAndSectionsKeepTheirPlacesAndLastValues) {
    std::string text;
    ProgressFile expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string section = "s" + std::to_string(i % 7);
        const std::string key = "k" + std::to_string(i);
        text += "[" + section + "]\n" + key + "=" + std::to_string(i) + "\n";
        expected.set(section, key, std::int64_t{i});
    }
    // Later lines for earlier keys: their places stay, their values change.
    for (int i = 0; i < 3000; i += 3) {
        const std::string section = "s" + std::to_string(i % 7);
        text += "[" + section + "]\nk" + std::to_string(i) + "=\"again\"\n";
        expected.set(section, "k" + std::to_string(i), std::string("again"));
    }
    const auto doc = ProgressFile::parse(text);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(*doc, expected);
    EXPECT_EQ(doc->repeated_keys(), 1000u);
    EXPECT_EQ(ProgressFile::parse(doc->serialize())->repeated_keys(), 0u);
}

TEST(ProgressFileTest, RepeatsAreCountedPerSectionAndKey) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"[p]\nk=1\nj=1\n[q]\nk=1\n[p]\n", 0},
        {"[p]\nk=1\nk=1\n", 1},
        {"[p]\nk=1\n[q]\n[p]\nk=[2]\nk=\"3\"\n", 2},
    };
    for (const auto& [text, repeats] : cases) {
        SCOPED_TRACE(text);
        const auto doc = ProgressFile::parse(text);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->repeated_keys(), repeats);
    }
}

}  // namespace
}  // namespace kelbix
