// Files made afresh and never through a link, board files opened only when
// they are ordinary files, links judged by their owners, and the name and
// path searches these rely on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/changehook.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/self.h"
#include "platform/share.h"

namespace fs = std::filesystem;

namespace {

class Folder {
 public:
  Folder() {
    std::string templ = (fs::temp_directory_path() / "freshXXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) root_ = templ;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string operator/(const std::string &name) const { return (root_ / name).string(); }
  const fs::path &root() const { return root_; }

 private:
  fs::path root_;
};

void Write(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The uid of nobody, or -1 when the system has none.
uid_t Nobody() {
  const passwd *pw = getpwnam("nobody");
  return pw != nullptr ? pw->pw_uid : static_cast<uid_t>(-1);
}

TEST(CreateFresh, WhateverStandsUnderTheNameGoesNeverWhatALinkNames) {
  struct Case {
    const char *what;
    std::function<void(const Folder &)> arrange;
    int error;
  };
  const Case cases[] = {
      {"nothing there", [](const Folder &) {}, 0},
      {"an old file", [](const Folder &f) { Write(f / "NEW", "old bytes"); }, 0},
      {"a link to a file elsewhere", [](const Folder &f) { fs::create_symlink(f / "victim", f / "NEW"); }, 0},
      {"a dangling link", [](const Folder &f) { fs::create_symlink(f / "nothere", f / "NEW"); }, 0},
      {"a FIFO", [](const Folder &f) { ASSERT_EQ(mkfifo((f / "NEW").c_str(), 0600), 0); }, 0},
      {"the name in another letter case", [](const Folder &f) { fs::create_symlink(f / "victim", f / "new"); }, 0},
      {"a folder", [](const Folder &f) { fs::create_directory(f / "NEW"); }, EISDIR},
  };
  for (const auto &c : cases) {
    Folder f;
    Write(f / "victim", "keep me");
    c.arrange(f);
    plat::File out;
    ASSERT_EQ(plat::CreateFresh(f / "NEW", plat::ShareMode::DenyReadWrite, out), c.error) << c.what;
    EXPECT_EQ(Read(f / "victim"), "keep me") << c.what;
    EXPECT_FALSE(fs::exists(f / "nothere")) << c.what;
    if (c.error != 0) continue;
    ASSERT_EQ(out.WriteAll("fresh", 5), 0) << c.what;
    ASSERT_EQ(out.Close(), 0) << c.what;
    // The name that answered (in whatever case) now holds a plain file.
    std::string name = fs::exists(fs::symlink_status(f / "new")) ? f / "new" : f / "NEW";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << c.what;
    EXPECT_EQ(Read(name), "fresh") << c.what;
  }
}

// A link planted in the moment between the removal and the creation is not
// followed: the creation fails, and the file it names is untouched.
Folder *g_folder = nullptr;
void PlantLink(plat::Change what) {
  if (what == plat::Change::Create) fs::create_symlink(*g_folder / "victim", *g_folder / "NEW");
}

TEST(CreateFresh, ALinkPlantedBeforeTheCreationIsNotFollowed) {
  for (auto mode : {plat::ShareMode::DenyNone, plat::ShareMode::DenyReadWrite}) {
    Folder f;
    g_folder = &f;
    Write(f / "victim", "keep me");
    Write(f / "NEW", "old");
    plat::SetChangeHook(PlantLink);
    plat::File out;
    int err = plat::CreateFresh(f / "NEW", mode, out);
    plat::SetChangeHook(nullptr);
    EXPECT_EQ(err, EEXIST);
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(Read(f / "victim"), "keep me");
    EXPECT_TRUE(fs::is_symlink(f / "NEW"));
  }
}

TEST(CreateFresh, AFileAnotherHoldsIsLeftToIt) {
  for (auto mode : {plat::ShareMode::DenyNone, plat::ShareMode::DenyReadWrite}) {
    Folder f;
    Write(f / "NEW", "being read");
    plat::File held;
    ASSERT_EQ(plat::OpenShared(f / "NEW", plat::OpenFor::Read, mode, held), 0);
    plat::File out;
    EXPECT_EQ(plat::CreateFresh(f / "NEW", plat::ShareMode::DenyReadWrite, out), EACCES);
    EXPECT_EQ(Read(f / "NEW"), "being read");
    held.Close();
    EXPECT_EQ(plat::CreateFresh(f / "NEW", plat::ShareMode::DenyReadWrite, out), 0);
  }
}

// Held from the moment it has its name: nobody opens it half written.
TEST(CreateFresh, HeldFromItsFirstMoment) {
  Folder f;
  plat::File out;
  ASSERT_EQ(plat::CreateFresh(f / "NEW", plat::ShareMode::DenyReadWrite, out), 0);
  plat::File reader;
  EXPECT_EQ(plat::OpenShared(f / "NEW", plat::OpenFor::Read, plat::ShareMode::DenyNone, reader), EACCES);
}

TEST(CreateEmpty, ALinkAtTheNameFailsAndItsTargetStays) {
  Folder f;
  Write(f / "victim", "keep me");
  fs::create_symlink(f / "victim", f / "TARGET");
  plat::File out;
  EXPECT_EQ(plat::CreateEmpty(f / "TARGET", out), ELOOP);
  EXPECT_EQ(Read(f / "victim"), "keep me");
  fs::create_symlink(f / "absent", f / "DANGLING");
  EXPECT_EQ(plat::CreateEmpty(f / "DANGLING", out), ELOOP);
  EXPECT_FALSE(fs::exists(f / "absent"));
}

TEST(ResolveName, TheFirstMatchInByteOrder) {
  Folder f;
  for (const char *name : {"dlpath.lst", "Dlpath.LST", "DLPATH.lst", "dLPATH.LST"}) Write(f / name, name);
  EXPECT_EQ(plat::ResolveName(f / "DLPATH.LsT"), f / "DLPATH.lst");
  // The exact name wins over the order.
  EXPECT_EQ(plat::ResolveName(f / "dlpath.lst"), f / "dlpath.lst");
}

// Neither call waits for a writer of a FIFO; both refuse it, and a folder,
// and a device.
TEST(OpenRegular, AFifoAFolderOrADeviceFailsWithoutWaiting) {
  Folder f;
  ASSERT_EQ(mkfifo((f / "FIFO").c_str(), 0600), 0);
  fs::create_directory(f / "DIR");
  fs::create_symlink("/dev/zero", f / "ZERO");
  for (const char *name : {"FIFO", "DIR", "ZERO"}) {
    plat::File file;
    EXPECT_EQ(plat::OpenRegular(f / name, file), EINVAL) << name;
    EXPECT_FALSE(file.is_open()) << name;
    for (auto how : {plat::OpenFor::Read, plat::OpenFor::Append, plat::OpenFor::Create}) {
      EXPECT_NE(plat::OpenShared(f / name, how, plat::ShareMode::DenyNone, file), 0) << name;
      EXPECT_FALSE(file.is_open()) << name;
    }
  }
  // An ordinary file still opens, and is read as usual (not non-blocking).
  Write(f / "FILE", "bytes");
  plat::File file;
  ASSERT_EQ(plat::OpenShared(f / "FILE", plat::OpenFor::Read, plat::ShareMode::DenyNone, file), 0);
  EXPECT_EQ(fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
}

// Deny-write: readers go on, writers and a second deny-write holder do not.
TEST(ShareMode, DenyWriteLetsReadersInAndKeepsWritersOut) {
  Folder f;
  Write(f / "LIST", "x");
  plat::File held;
  ASSERT_EQ(plat::OpenShared(f / "LIST", plat::OpenFor::Read, plat::ShareMode::DenyWrite, held), 0);
  struct Case {
    plat::OpenFor how;
    plat::ShareMode share;
    int error;
  } cases[] = {
      {plat::OpenFor::Read, plat::ShareMode::DenyNone, 0},
      {plat::OpenFor::Append, plat::ShareMode::DenyNone, EACCES},
      {plat::OpenFor::Read, plat::ShareMode::DenyWrite, EACCES},
      {plat::OpenFor::Read, plat::ShareMode::DenyReadWrite, EACCES},
  };
  for (const auto &c : cases) {
    plat::File other;
    EXPECT_EQ(plat::OpenShared(f / "LIST", c.how, c.share, other), c.error)
        << static_cast<int>(c.how) << " " << static_cast<int>(c.share);
  }
  EXPECT_EQ(Read(f / "LIST"), "x");
}

TEST(SearchPathList, AnEmptyEntryIsTheCurrentFolder) {
  Folder f;
  fs::create_directories(f / "cwd");
  fs::create_directories(f / "bin");
  Write(f / "cwd/peekrow", "");
  Write(f / "bin/other", "");
  const std::vector<std::string> lists = {":" + (f / "bin"), (f / "bin") + ":", (f / "bin") + "::" + (f / "bin"), ""};
  for (const auto &list : lists) {
    EXPECT_EQ(plat::SearchPathList(list, "peekrow", f / "cwd"), (f / "cwd") + "/peekrow") << list;
  }
  EXPECT_EQ(plat::SearchPathList(f / "bin", "peekrow", f / "cwd"), std::nullopt);
}

// The owner rule for links, as root with a second user.
TEST(LookAtLink, FollowedOnlyWhenItsOwnerIsTheRunnerOrTheTargetsOwner) {
  if (geteuid() != 0 || Nobody() == static_cast<uid_t>(-1)) GTEST_SKIP() << "needs root and the user nobody";
  const uid_t nobody = Nobody();
  struct Case {
    const char *what;
    uid_t link_owner;
    uid_t target_owner;  // -1: no target (dangling)
    bool trusted;
  } cases[] = {
      {"the runner's link to a file of nobody", 0, nobody, true},
      {"nobody's link to a file of nobody", nobody, nobody, true},
      {"nobody's link to a file of root", nobody, 0, false},
      {"nobody's dangling link", nobody, static_cast<uid_t>(-1), false},
      {"the runner's dangling link", 0, static_cast<uid_t>(-1), true},
  };
  for (const auto &c : cases) {
    Folder f;
    if (c.target_owner != static_cast<uid_t>(-1)) {
      Write(f / "target", "t");
      ASSERT_EQ(chown((f / "target").c_str(), c.target_owner, 0), 0);
    }
    fs::create_symlink(f / "target", f / "LINK");
    ASSERT_EQ(lchown((f / "LINK").c_str(), c.link_owner, 0), 0);
    plat::LinkFacts facts = plat::LookAtLink(f / "LINK");
    EXPECT_TRUE(facts.link) << c.what;
    EXPECT_EQ(facts.trusted, c.trusted) << c.what;
    if (!c.trusted) {
      EXPECT_EQ(facts.owner, "nobody") << c.what;
      EXPECT_EQ(facts.target, f / "target") << c.what;
    }
  }
  // A chain is held to the rule link by link: root's link to nobody's link
  // to a file of root.
  Folder f;
  Write(f / "target", "t");
  fs::create_symlink("target", f / "middle");
  ASSERT_EQ(lchown((f / "middle").c_str(), nobody, 0), 0);
  fs::create_symlink("middle", f / "LINK");
  plat::LinkFacts facts = plat::LookAtLink(f / "LINK");
  EXPECT_FALSE(facts.trusted);
  EXPECT_EQ(facts.target, "target");
  // Not a link at all.
  EXPECT_FALSE(plat::LookAtLink(f / "target").link);
  EXPECT_TRUE(plat::LookAtLink(f / "target").trusted);
}

}  // namespace
