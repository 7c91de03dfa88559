/*
 * Checks how archive members, each a header line such as :geo:18: followed by that many bytes, are
 * written and read back through zlib. Most reading cases go through a helper that asks for members
 * in order and turns a LoadFailure into a flag, while the collected messages show what was
 * reported. Members must be requested in the order they are stored, because a header with another
 * name counts as damage. The last test covers the reader that hands out lines and its size limit.
 */
#include <gtest/gtest.h>

#include <climits>

#include "files/FilesTestUtil.h"
#include "files/MemberArchive.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

namespace {

// Reads the members `names` in order from a file holding `content`; returns
// the bodies read before the first failure, and whether all succeeded.
struct ReadResult {
    std::vector<std::string> bodies;
    bool ok = true;
};

ReadResult ReadAll(const std::string& path, const std::vector<const char*>& names) {
    ReadResult result;
    gzFile f = gzopen(path.c_str(), "rb");
    try {
        // LLONG_MAX keeps the size limit out of play, so a failure here comes from the header or
        // the stream, not from "too large".
        for (const char* name : names)
            result.bodies.push_back(ReadArchiveMember(f, name, path, LLONG_MAX, "too large"));
    } catch (const LoadFailure&) {
        result.ok = false;
    }
    // Reached after success and after a LoadFailure alike, since the catch ends the exception.
    gzclose(f);
    return result;
}

}  // namespace

TEST(MemberArchive, WrittenMembersReadBackInOrder) {
    ScratchDir dir;
    std::string path = dir.File("a.qv2");
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_EQ(WriteArchiveMember(f, "geo", "line one\nline two\n", 18), 1);
    ASSERT_EQ(WriteArchiveMember(f, "city", "", 0), 1);
    // The explicit length 4 is needed: built from the literal alone, the string would end at the
    // NUL after "a".
    std::string binary("a\0b\n", 4);
    ASSERT_EQ(WriteArchiveMember(f, "village", binary.data(), 4), 1);
    gzclose(f);
    // No separator follows a body: city has size 0, so the village header comes directly after the
    // city header line.
    EXPECT_EQ(ReadGz(path), ":geo:18:\nline one\nline two\n:city:0:\n:village:4:\n" + binary);

    CollectMessages messages;
    ReadResult r = ReadAll(path, {"geo", "city", "village"});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bodies, (std::vector<std::string>{"line one\nline two\n", "", binary}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST(MemberArchive, PlainFileReadsLikeCompressedOne) {
    ScratchDir dir;
    // Reading through gzopen passes uncompressed data on unchanged. The size 5 counts both
    // newlines of "xyz\n\n".
    WritePlain(dir.File("plain"), ":geo:3:\nab\n:city:5" /* no final colon */ "\nxyz\n\n");
    CollectMessages messages;
    ReadResult r = ReadAll(dir.File("plain"), {"geo", "city"});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bodies, (std::vector<std::string>{"ab\n", "xyz\n\n"}));
}

TEST(MemberArchive, DamageGivesItsMessage) {
    struct Case {
        const char* what;
        std::string content;
        std::string message;  // %s for the path
    };
    // Apart from the empty stream, each content starts with an empty member "other", so the
    // failure falls on the second read. 2147483647 still fits an int but only 3 bytes follow,
    // while 99999999999999999999 does not fit; both are reported like a cut body, not as a bad
    // header.
    const std::vector<Case> cases = {
        {"empty stream", "", "Error reading map %s.\n"},
        {"cut before a header", ":other:0:\n", "Error reading map %s.\n"},
        {"cut inside a body", ":other:0:\n:geo:10:\nabc", "Error read archive member geo in file %s.\nNeed geo"},
        {"size beyond any stream", ":other:0:\n:geo:2147483647:\nabc",
         "Error read archive member geo in file %s.\nNeed geo"},
        {"size beyond int", ":other:0:\n:geo:99999999999999999999:\n",
         "Error read archive member geo in file %s.\nNeed geo"},
        {"no leading colon", ":other:0:\ngeo:3:\nabc", "Bad header string geo:3:\n in file %s.\n"},
        {"no number", ":other:0:\n:geo:x:\nabc", "Bad header string :geo:x:\n in file %s.\n"},
        {"empty name", ":other:0:\n::3:\nabc", "Bad header string ::3:\n in file %s.\n"},
        {"negative size", ":other:0:\n:geo:-5:\nabc", "Bad header string :geo:-5:\n in file %s.\n"},
        {"other member next", ":other:0:\n:city:3:\nabc", "Bad header string :city:3:\n in file %s.\nNeed geo"},
        {"name case differs", ":other:0:\n:GEO:3:\nabc", "Bad header string :GEO:3:\n in file %s.\nNeed geo"},
    };
    ScratchDir dir;
    std::string path = dir.File("m.qv2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGz(path, c.content);
        CollectMessages messages;
        ReadResult r = ReadAll(path, {"other", "geo"});
        EXPECT_FALSE(r.ok);
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, path);
        // Comparing the whole vector also demands that exactly one message came. The line break
        // inside the bad-header texts is the one that ended the header line itself.
        EXPECT_EQ(messages.texts, std::vector<std::string>{expected});
    }
}

TEST(MemberArchive, OverlongHeaderIsCutAt299Bytes) {
    // The 299 bytes parse as the header; the rest of the line starts the body.
    ScratchDir dir;
    // ":geo:4:" has 7 characters, so 292 spaces bring the header to 299.
    std::string header = ":geo:4:" + std::string(292, ' ');
    ASSERT_EQ(header.size(), 299u);
    WriteGz(dir.File("h"), header + "tail\n");
    CollectMessages messages;
    ReadResult r = ReadAll(dir.File("h"), {"geo"});
    EXPECT_TRUE(r.ok);
    // The size 4 takes just "tail"; the newline after it is not part of the body.
    EXPECT_EQ(r.bodies, std::vector<std::string>{"tail"});
}

TEST(MemberArchive, LinesComeWholeAcrossPiecesAndEndAtTheFirstNul) {
    ScratchDir dir;
    std::string path = dir.File("lines.qv2");
    // Lines of growing length, so that some cross every 1 MiB piece, then a
    // NUL in the third piece and text after it.
    std::vector<std::string> lines;
    std::string body;
    // 5u << 19 is 2621440 bytes, or 2.5 MiB, so the loop stops within the third piece. The number
    // at the end makes each line unique, so a lost, repeated or swapped line shows up.
    for (int i = 0; body.size() < (5u << 19); ++i) {
        lines.push_back(std::string(static_cast<size_t>(i % 997), 'a' + i % 26) + std::to_string(i));
        body += lines.back() + "\n";
    }
    const size_t kept = lines.size();
    body += "cut here";
    body += '\0';
    body += "after the NUL\nmore\n";
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_EQ(WriteArchiveMember(f, "cityarea", body.data(), static_cast<int>(body.size())), 1);
    ASSERT_EQ(WriteArchiveMember(f, "villarea", "x\ny", 3), 1);
    gzclose(f);

    CollectMessages messages;
    f = gzopen(path.c_str(), "rb");
    std::vector<std::string> got, next;
    ReadArchiveMemberLines(f, "cityarea", path, LLONG_MAX, "", [&](std::string_view line) { got.emplace_back(line); });
    // This works only if the call before consumed cityarea to its full size, including the text
    // after the NUL that it did not hand out.
    ReadArchiveMemberLines(f, "villarea", path, LLONG_MAX, "", [&](std::string_view line) { next.emplace_back(line); });
    gzclose(f);
    lines.push_back("cut here");
    ASSERT_EQ(got.size(), kept + 1);
    // A plain comparison keeps a mismatch from printing megabytes of lines.
    EXPECT_TRUE(got == lines);
    EXPECT_EQ(next, (std::vector<std::string>{"x", "y"}));  // the stream stayed in step
    EXPECT_TRUE(messages.texts.empty());

    // Beyond its limit a member is refused before its body is read.
    f = gzopen(path.c_str(), "rb");
    bool failed = false;
    try {
        // The member holds over 2.5 MiB against a limit of 1000, and the callback fails the test
        // if even one line is handed out.
        ReadArchiveMemberLines(f, "cityarea", path, 1000, "too large", [](std::string_view) { FAIL(); });
    } catch (const LoadFailure&) {
        failed = true;
    }
    gzclose(f);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"too large"});
}
