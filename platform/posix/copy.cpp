#include "platform/copy.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <vector>

#include "platform/changehook.h"

namespace plat {
namespace {

// A mapped file that is cut short under the program raises SIGBUS at the
// first touch of a page past its new end.  While a thread visits a mapping
// it points this at the place to jump back to; the handler is in place only
// while some thread visits one, and hands every other SIGBUS on to whatever
// handled it before.
thread_local sigjmp_buf* t_landing = nullptr;

std::mutex g_guard_lock;
int g_guard_users = 0;
struct sigaction g_previous_bus {};

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (t_landing != nullptr) siglongjmp(*t_landing, 1);
  if ((g_previous_bus.sa_flags & SA_SIGINFO) != 0) {
    if (g_previous_bus.sa_sigaction != nullptr) g_previous_bus.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous_bus.sa_handler == SIG_IGN) return;
  if (g_previous_bus.sa_handler == SIG_DFL) {
    // The fault comes back when the handler returns, and then ends the
    // process the way it would have without us.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_previous_bus.sa_handler(sig);
}

// Puts the handler in place for one more user, and takes it away again
// when the last one is done.
void HoldBusHandler() {
  std::lock_guard<std::mutex> hold(g_guard_lock);
  if (g_guard_users++ > 0) return;
  struct sigaction sa {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &g_previous_bus);
}

void ReleaseBusHandler() {
  std::lock_guard<std::mutex> hold(g_guard_lock);
  if (--g_guard_users == 0) sigaction(SIGBUS, &g_previous_bus, nullptr);
}

// Visits n mapped bytes; EFAULT when a page faults under the visit.
int GuardedVisit(const unsigned char* bytes, std::size_t n, RangeVisitor visit, void* context) {
  sigjmp_buf landing;
  // The signal mask is not saved (a system call on every visit); a landing
  // unblocks SIGBUS itself, which the handler's frame left blocked.
  if (sigsetjmp(landing, 0) != 0) {
    t_landing = nullptr;
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    return EFAULT;
  }
  t_landing = &landing;
  visit(context, bytes, n);
  t_landing = nullptr;
  return 0;
}

// Is the file at least end bytes long?  0, EFAULT, or an errno value.
int ReachesTo(File& f, std::int64_t end) {
  auto [now, err] = f.Length();
  if (err != 0) return err;
  return now < end ? EFAULT : 0;
}

}  // namespace

Result<std::int64_t> CopyChunk(File& in, File& out, std::size_t n) {
  for (;;) {
    BeforeChange(Change::Copy);
    ssize_t got = ::copy_file_range(in.fd(), nullptr, out.fd(), nullptr, n, 0);
    if (got > 0) AfterTaking(in.fd());
    if (got >= 0) return {static_cast<std::int64_t>(got)};
    if (errno != EINTR) return Failed<std::int64_t>(errno);
  }
}

RangeView::~RangeView() {
  Unmap();
  if (guarded_) ReleaseBusHandler();
}

void RangeView::Unmap() {
  if (map_ != nullptr) ::munmap(map_, static_cast<std::size_t>(map_len_));
  map_ = nullptr;
}

int RangeView::Visit(std::int64_t offset, std::int64_t len, RangeVisitor visit, void* context) {
  static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  const std::int64_t stretch = std::max<std::int64_t>(1, (stretch_ + page - 1) / page) * page;
  if (!guarded_) {
    HoldBusHandler();
    guarded_ = true;
  }
  while (len > 0) {
    if (map_ == nullptr || offset < map_start_ || offset >= map_start_ + map_len_) {
      Unmap();
      std::int64_t start = offset - offset % page;
      // Mapped without taking the pages in: a touch takes in the pages
      // around it as well, which costs less here than filling the whole
      // stretch ahead or each range at once.  Mapping past the file's end
      // is allowed; only touching there faults.
      void* map = ::mmap(nullptr, static_cast<std::size_t>(stretch), PROT_READ, MAP_SHARED, f_.fd(), start);
      if (map == MAP_FAILED) return VisitRangeByReading(f_, offset, len, visit, context);
      map_ = map;
      map_start_ = start;
      map_len_ = stretch;
    }
    std::int64_t n = std::min(len, map_start_ + map_len_ - offset);
    auto* bytes = static_cast<unsigned char*>(map_) + (offset - map_start_);
    int err = GuardedVisit(bytes, static_cast<std::size_t>(n), visit, context);
    // The visited pages leave the program's memory (they stay in the page
    // cache); a page the next range shares is simply taken in again.  Pages
    // before the range that a later touch takes along stay until the
    // stretch is unmapped, which is what bounds the memory.
    std::int64_t from = offset - offset % page;
    std::int64_t to = std::min(map_start_ + map_len_, (offset + n + page - 1) / page * page);
    ::madvise(static_cast<unsigned char*>(map_) + (from - map_start_), static_cast<std::size_t>(to - from),
              MADV_DONTNEED);
    // A range past the file's end faults; a file that ends inside the
    // range's last page reads as zeros there, without a fault: the length
    // after the visit tells.
    if (err == 0) err = ReachesTo(f_, offset + n);
    if (err != 0) return err;
    offset += n;
    len -= n;
  }
  return 0;
}

int SyncToDisk(const std::string& path) {
  File file;
  if (int err = OpenExisting(path, file)) return err;
  if (int err = file.Sync()) return err;
  if (int err = file.Close()) return err;
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  File dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.is_open()) return errno;
  int err = dir.Sync();
  // Some file systems keep no folder to flush and say so; the file is safe.
  if (err == EINVAL || err == EOPNOTSUPP) err = 0;
  if (err == 0) err = dir.Close();
  return err;
}

bool CopyTargetFailed(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

}  // namespace plat
