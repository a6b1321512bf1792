// Save files: exact bytes on disk, escaping, the key check and limits, parsing of hand-made files,
// and that a failed save leaves the old file intact.
#include "save/save.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "utf8_check.h"

namespace {

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vandrel_save_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/game.sav";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Everything in the folder, so a leftover temporary file shows up.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
        return names;
    }

    std::string dir, path;
};

TEST_F(SaveFileTest, ExactBytesAfterSaves) {
    EXPECT_TRUE(save_int(path.c_str(), "score", 10));
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=10\n");
    EXPECT_TRUE(save_string(path.c_str(), "name", "a\\b\nc"));
    EXPECT_TRUE(save_float(path.c_str(), "pi", 3.14159265));
    EXPECT_TRUE(save_float(path.c_str(), "big", 1e20));
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=10\nname=a\\\\b\\nc\npi=3.14159\nbig=1e+20\n");
    // Updating keeps the line where it was.
    EXPECT_TRUE(save_int(path.c_str(), "score", -42));
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=-42\nname=a\\\\b\\nc\npi=3.14159\nbig=1e+20\n");
    EXPECT_TRUE(delete_save_key(path.c_str(), "name"));
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=-42\npi=3.14159\nbig=1e+20\n");
    EXPECT_FALSE(delete_save_key(path.c_str(), "name"));
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=-42\npi=3.14159\nbig=1e+20\n");
    EXPECT_TRUE(delete_save_key(path.c_str(), "score"));
    EXPECT_TRUE(delete_save_key(path.c_str(), "pi"));
    EXPECT_TRUE(delete_save_key(path.c_str(), "big"));
    EXPECT_EQ(read(), "VANDREL_SAVE\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"game.sav"});
    EXPECT_TRUE(delete_save(path.c_str()));
    EXPECT_FALSE(delete_save(path.c_str()));
    EXPECT_FALSE(delete_save(nullptr));
}

TEST(SaveEscape, RoundTrips) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a\\b\nc", "a\\\\b\\nc"},
        {"\\n", "\\\\n"},  // a backslash then n must not come back as a line feed
        {"\n\n", "\\n\\n"},
        {"cr\r", "cr\r"},
        {"k=v=w", "k=v=w"},
        {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAE", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
    };
    for (const auto& [raw, stored] : cases) {
        EXPECT_EQ(escape_save_value(raw.c_str()), stored) << raw;
        EXPECT_EQ(unescape_save_value(stored.c_str()), raw) << stored;
    }
    // Hand-made escapes: a lone backslash stays, whatever follows it.
    EXPECT_EQ(unescape_save_value("a\\tb\\"), "a\\tb\\");
    EXPECT_EQ(unescape_save_value("\\\\\\n"), "\\\n");
}

TEST(SaveEscape, LongStringsStopWithinTheValueLimit) {
    struct Case {
        std::string raw;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {std::string(2000, 'a'), 1023},          {std::string(2000, '\\'), 1022},
        {std::string(1021, 'a') + "\\\\", 1023}, {std::string(1021, 'a') + "\n", 1023},
        {std::string(1022, 'a'), 1022},          {std::string(1023, 'a'), 1023},
    };
    for (const auto& c : cases) {
        bool complete = true;
        EXPECT_EQ(escape_save_value(c.raw.c_str(), &complete).size(), c.expected) << c.raw.size();
        EXPECT_EQ(complete, unescape_save_value(escape_save_value(c.raw.c_str()).c_str()) == c.raw);
    }
}

TEST(SaveEscape, CutNeverSplitsACharacter) {
    // Put a 2-, 3- and 4-byte character across the cut at every offset.
    const std::vector<std::string> chars = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAE"};
    for (const std::string& ch : chars) {
        for (size_t pad = 1016; pad <= 1024; ++pad) {
            std::string raw = std::string(pad, 'x');
            for (int i = 0; i < 4; ++i) raw += ch;
            std::string stored = escape_save_value(raw.c_str());
            EXPECT_LE(stored.size(), 1023u);
            EXPECT_GE(stored.size(), 1019u);
            EXPECT_TRUE(valid_utf8(stored)) << ch.size() << "-byte char, pad " << pad;
            EXPECT_EQ(raw.compare(0, stored.size(), stored), 0);
        }
    }
}

TEST(SaveKey, CheckRefusesBadKeys) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"score", true}, {"a", true},  {"x y", true},   {nullptr, false}, {"", false},
        {"a=b", false},  {"=", false}, {"a\nb", false}, {"a\r", false},   {"\xC3\xA9", true},
    };
    for (const auto& [key, ok] : cases) EXPECT_EQ(save_key_ok(key), ok) << (key ? key : "(null)");
    EXPECT_TRUE(save_key_ok(std::string(63, 'k').c_str()));
    EXPECT_FALSE(save_key_ok(std::string(64, 'k').c_str()));
}

TEST_F(SaveFileTest, RefusedKeysLeaveTheFileAlone) {
    ASSERT_TRUE(save_int(path.c_str(), "keep", 1));
    const std::string before = read();
    const std::string long_key(64, 'k');
    for (const char* key : {static_cast<const char*>(nullptr), "", "a=b", "a\nb", "a\r", long_key.c_str()}) {
        EXPECT_FALSE(save_int(path.c_str(), key, 5));
        EXPECT_FALSE(save_float(path.c_str(), key, 5));
        EXPECT_FALSE(save_string(path.c_str(), key, "5"));
        EXPECT_FALSE(has_save_key(path.c_str(), key));
        EXPECT_FALSE(delete_save_key(path.c_str(), key));
        EXPECT_EQ(load_int(path.c_str(), key, 77), 77);
        EXPECT_EQ(load_string(path.c_str(), key, "dflt"), "dflt");
    }
    EXPECT_EQ(read(), before);
    EXPECT_FALSE(save_int(nullptr, "k", 1));
    EXPECT_FALSE(save_string(path.c_str(), "k", nullptr));
    EXPECT_EQ(read(), before);
    // The longest key accepted round-trips.
    const std::string key63(63, 'k');
    EXPECT_TRUE(save_int(path.c_str(), key63.c_str(), 9));
    EXPECT_EQ(load_int(path.c_str(), key63.c_str()), 9);
}

TEST_F(SaveFileTest, IntAndFloatParsing) {
    struct Case {
        const char* text;
        int as_int;
        double as_float;
    };
    const std::vector<Case> cases = {
        {"abc", 0, 0.0},
        {"12abc", 12, 12.0},
        {"3.9", 3, double(3.9f)},
        {"  -7", -7, -7.0},
        {"+15", 15, 15.0},
        {"4294967295", -1, 4294967296.0},
        {"4294967296", 0, 4294967296.0},
        {"99999999999", 1215752191, double(99999999999.0f)},
        {"0x10", 0, 16.0},  // base 10 for ints; strtod reads hex
        {"", 0, 0.0},
        {"1e3", 1, 1000.0},
    };
    std::string file = "VANDREL_SAVE\n";
    for (size_t i = 0; i < cases.size(); ++i) file += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    write(file);
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string key = "k" + std::to_string(i);
        EXPECT_EQ(load_int(path.c_str(), key.c_str(), 1234), cases[i].as_int) << cases[i].text;
        EXPECT_EQ(load_float(path.c_str(), key.c_str(), 1234), cases[i].as_float) << cases[i].text;
    }
    EXPECT_EQ(load_int(path.c_str(), "missing", 1234), 1234);
    EXPECT_EQ(load_float(path.c_str(), "missing", 0.1), double(0.1f));
}

TEST_F(SaveFileTest, FloatsAreSinglePrecision) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3.14159265, "3.14159"}, {1e20, "1e+20"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e-7, "1e-07"}, {0, "0"},
    };
    for (const auto& [value, text] : cases) {
        ASSERT_TRUE(save_float(path.c_str(), "f", value));
        EXPECT_EQ(read(), "VANDREL_SAVE\nf=" + text + "\n");
    }
    save_float(path.c_str(), "f", 0.1);
    EXPECT_EQ(load_float(path.c_str(), "f"), 0.10000000149011612);
}

TEST_F(SaveFileTest, EntryLimit) {
    std::string file = "VANDREL_SAVE\n";
    for (int i = 0; i < 256; ++i) file += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    write(file);
    EXPECT_FALSE(save_int(path.c_str(), "one_more", 1));
    EXPECT_EQ(read(), file);
    EXPECT_TRUE(save_int(path.c_str(), "key255", 1000));
    EXPECT_EQ(load_int(path.c_str(), "key255"), 1000);
    EXPECT_EQ(load_int(path.c_str(), "key0"), 0);
    // Entries beyond the 256th are not read, and are gone after the next rewrite.
    write(file + "extra=1\n");
    EXPECT_FALSE(has_save_key(path.c_str(), "extra"));
    EXPECT_TRUE(save_int(path.c_str(), "key0", 5));
    EXPECT_EQ(read().find("extra"), std::string::npos);
}

TEST_F(SaveFileTest, HandMadeFiles) {
    struct Case {
        std::string file;
        const char* key;
        const char* expected;  // null: the key is not found
    };
    const std::string long_line = "k=" + std::string(1500, 'v');
    const std::vector<Case> cases = {
        {"VANDREL_SAVE\r\nname=bob\r\n", "name", "bob"},
        {"VANDREL_SAVE\nname=bob\r\r\n\n", "name", "bob"},
        {"VANDREL_SAVE", "name", nullptr},
        {"\xEF\xBB\xBFVANDREL_SAVE\nname=bob\n", "name", nullptr},
        {"vandrel_save\nname=bob\n", "name", nullptr},
        {"VANDREL_SAVE \nname=bob\n", "name", nullptr},
        {"VANDREL_SAVE\nname=bob\nname=alice\n", "name", "bob"},  // the first entry wins
        {"VANDREL_SAVE\njunk\n=novalue\nname=a=b=c\n", "name", "a=b=c"},
        {"VANDREL_SAVE\nname=\n", "name", ""},
        {"VANDREL_SAVE\n" + std::string(64, 'k') + "=1\nname=x\n", "name", "x"},
        {std::string("VANDREL_SAVE\nna\0me=1\nname=ok\n", 29), "name", "ok"},
    };
    for (const auto& c : cases) {
        write(c.file);
        std::string got = load_string(path.c_str(), c.key, "<none>");
        EXPECT_EQ(got, c.expected ? c.expected : "<none>") << c.file;
    }
    // Lines no save could have written are skipped whole: no piece of them becomes an entry, and
    // no value is cut.
    struct Skipped {
        const char* what;
        std::string line;
        const char* key;  // must not be found
    };
    std::string filler;
    while (filler.size() < 6000) filler += "a=b&";
    const std::vector<Skipped> skipped = {
        {"over-long line", long_line, "k"},
        {"tail after 1199 bytes", "note=" + std::string(1194, 'x') + "score=999", "score"},
        {"value of 1024 bytes", "k=" + std::string(1024, 'v'), "k"},
        {"line of a=b& pairs", filler, "a"},
    };
    for (const Skipped& c : skipped) {
        write("VANDREL_SAVE\n" + c.line + "\nafter=1\n");
        EXPECT_FALSE(has_save_key(path.c_str(), c.key)) << c.what;
        EXPECT_EQ(load_int(path.c_str(), "after"), 1) << c.what << ": the next line is read";
        EXPECT_TRUE(save_int(path.c_str(), "new", 2)) << c.what;
        EXPECT_EQ(read(), "VANDREL_SAVE\nafter=1\nnew=2\n") << c.what;
    }
    // The longest value a save writes, on the last line without a line feed, is read whole.
    write("VANDREL_SAVE\n" + std::string(63, 'k') + "=" + std::string(1023, 'v'));
    EXPECT_EQ(load_string(path.c_str(), std::string(63, 'k').c_str()), std::string(1023, 'v'));
    // Reading is defined for any bytes.
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += char((i * 7919) & 0xFF);
    write("VANDREL_SAVE\n" + garbage);
    SaveTable& table = *new SaveTable;
    EXPECT_LE(read_save_file(path.c_str(), table), 256u);
    delete &table;
}

TEST_F(SaveFileTest, ForeignFileIsReplacedByTheNextSave) {
    write("\xEF\xBB\xBFVANDREL_SAVE\nold=1\n");
    EXPECT_TRUE(save_int(path.c_str(), "new", 2));
    EXPECT_EQ(read(), "VANDREL_SAVE\nnew=2\n");
    write("VANDREL_SAVE\r\nold=1\r\n");
    EXPECT_TRUE(save_int(path.c_str(), "new", 2));
    EXPECT_EQ(read(), "VANDREL_SAVE\nold=1\nnew=2\n");
}

TEST_F(SaveFileTest, TrailingCarriageReturnIsLostOnReload) {
    ASSERT_TRUE(save_string(path.c_str(), "s", "line\r"));
    EXPECT_EQ(load_string(path.c_str(), "s"), "line");
}

TEST_F(SaveFileTest, ValuesAreStoredWholeOrRefused) {
    // Longest values that fit, counted in stored bytes (a backslash or line feed takes two).
    const std::string euros = [] {
        std::string text;
        while (text.size() < 1023) text += "\xE2\x82\xAC";
        return text;
    }();  // 341 three-byte characters
    for (const std::string& value :
         {std::string(1023, 'a'), std::string(511, '\\') + "x", euros, std::string(1021, 'a') + "\n"}) {
        ASSERT_TRUE(save_string(path.c_str(), "s", value.c_str())) << value.size();
        EXPECT_EQ(load_string(path.c_str(), "s"), value) << value.size();
    }
    // One byte more is refused, and the file keeps what it held.
    const std::string before = read();
    for (const std::string& value : {std::string(1024, 'a'), std::string(512, '\\'), euros + "a",
                                     std::string(1022, 'a') + "\n", std::string(9000, 'a')}) {
        EXPECT_FALSE(save_string(path.c_str(), "s", value.c_str())) << value.size();
        EXPECT_FALSE(save_string(path.c_str(), "other", value.c_str())) << value.size();
    }
    EXPECT_EQ(read(), before);
}

// The whole point of the temporary file: when the new content cannot be written (here the file
// size limit stands in for a full disk), the old save survives byte for byte.
TEST_F(SaveFileTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(save_string(path.c_str(), "name", "hero"));
    ASSERT_TRUE(save_int(path.c_str(), "score", 99));
    const std::string before = read();

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = save_string(path.c_str(), "story", std::string(900, 's').c_str());
    bool deleted = delete_save_key(path.c_str(), "name");  // a small rewrite still fits
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=99\n");
    EXPECT_NE(before, read());
    EXPECT_EQ(listing(), std::vector<std::string>{"game.sav"});
}

// A process that dies during a save (SIGKILL, power loss) leaves its temporary file behind; the
// next successful save of the same file removes it, and every other leftover no save is still
// writing, but leaves alone a file another process holds open for writing and anything not named
// like a temporary file of this save.
TEST_F(SaveFileTest, NextSaveRemovesLeftoverTemporaryFiles) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);

    // A live process that holds the lock on one temporary file, as a save in progress does.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        const std::string own = dir + "/game.sav.tmp" + std::to_string(getpid()) + "-1";
        const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        const char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    // The child goes with the test, whichever way the test ends.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } reaper{live};
    const std::string held = "game.sav.tmp" + std::to_string(live) + "-1";
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    const auto tmp = [](long pid, const std::string& serial) {
        return "game.sav.tmp" + std::to_string(pid) + "-" + serial;
    };
    const auto touch = [&](const std::string& name, bool old) {
        std::ofstream(dir + "/" + name) << "VANDREL_SAVE\nhalf=";
        if (old) {
            struct timeval times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimes((dir + "/" + name).c_str(), times), 0);
        }
    };
    const std::vector<std::string> stale = {
        tmp(dead, "3"),           // its process is gone
        tmp(getpid(), "999999"),  // this process's, and no save of this process is running
        tmp(live, "0"),           // a live pid, but unlocked and untouched for an hour (recycled pid)
    };
    const std::vector<std::string> kept = {
        tmp(live, "2"),  // a live pid, unlocked, just created: a save between create and lock
        tmp(dead, "3x"),
        tmp(dead, ""),
        "game.sav.tmp-1",
        "game.sav.tmpx1-1",
        "other.sav.tmp" + std::to_string(dead) + "-1",
        "game.sav.bak",
    };
    for (const auto& name : stale) touch(name, true);
    for (const auto& name : kept) touch(name, true);
    touch(kept[0], false);
    struct timeval old_times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes((dir + "/" + held).c_str(), old_times), 0);  // the lock decides, not the age
    // A symbolic link named like a leftover is not followed and not removed.
    const std::string link = tmp(dead, "4");
    ASSERT_EQ(symlink((dir + "/game.sav.bak").c_str(), (dir + "/" + link).c_str()), 0);

    EXPECT_TRUE(save_int(path.c_str(), "score", 1));

    std::vector<std::string> expected = kept;
    expected.push_back(held);
    expected.push_back(link);
    expected.push_back("game.sav");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = listing();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(read(), "VANDREL_SAVE\nscore=1\n");

    ASSERT_EQ(kill(live, SIGKILL), 0);
    ASSERT_EQ(waitpid(live, nullptr, 0), live);
    close(ready[0]);
    close(ready[1]);
    // Its writer gone, the held file is a leftover like the others.
    EXPECT_TRUE(save_int(path.c_str(), "score", 2));
    names = listing();
    EXPECT_EQ(std::count(names.begin(), names.end(), held), 0);
}

TEST_F(SaveFileTest, MissingFolderFails) {
    EXPECT_FALSE(save_int((dir + "/no/such/dir/x.sav").c_str(), "k", 1));
    EXPECT_EQ(load_int((dir + "/no/such/dir/x.sav").c_str(), "k", 3), 3);
}

TEST_F(SaveFileTest, ReplacementKeepsModeAndSymlink) {
    ASSERT_TRUE(save_int(path.c_str(), "a", 1));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = dir + "/link.sav";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(save_int(link.c_str(), "b", 2));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(read(), "VANDREL_SAVE\na=1\nb=2\n");
}

TEST_F(SaveFileTest, DirectoryInPlaceOfTheFile) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(save_int(path.c_str(), "k", 1));
    EXPECT_EQ(load_int(path.c_str(), "k", 4), 4);
    EXPECT_FALSE(delete_save(path.c_str()));  // a folder is not a save file
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
}

}  // namespace
