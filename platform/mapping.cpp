/*
 * Maps a file read-only and scans the mapped bytes without letting a SIGBUS end the process. Map
 * rounds the offset down to a page and hides the rounding. ScanView installs a process-wide SIGBUS
 * handler once. It then points a thread-local jump buffer at its own frame, so a fault during the
 * scan unwinds to ScanView as EFAULT. A fault outside any scan goes to the handler that was there
 * before.
 */
#include "platform/mapping.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// Set only while ScanView's scan runs on this thread, so OnBus can tell a fault in a scan from any
// other.
thread_local sigjmp_buf* tls_guard = nullptr;
// Filled by sigaction when the handler is installed, and read by OnBus for faults outside a scan.
struct sigaction previous_bus {};

// A SIGBUS inside a guarded scan jumps back out of it; any other goes to
// whatever handled SIGBUS before (by default, the end of the process).
void OnBus(int sig, siginfo_t* info, void* uc) {
  if (tls_guard != nullptr) siglongjmp(*tls_guard, 1);
  if (previous_bus.sa_flags & SA_SIGINFO) {
    if (previous_bus.sa_sigaction != nullptr) {
      previous_bus.sa_sigaction(sig, info, uc);
      return;
    }
  } else if (previous_bus.sa_handler != SIG_DFL && previous_bus.sa_handler != SIG_IGN &&
             previous_bus.sa_handler != nullptr) {
    previous_bus.sa_handler(sig);
    return;
  }
  // Fault again with the default action.
  signal(SIGBUS, SIG_DFL);
}

void InstallBusHandler() {
  static std::once_flag once;
  // Installing only once keeps previous_bus as the earlier handler; a second install would save
  // OnBus itself there.
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_sigaction = OnBus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &previous_bus);
  });
}

std::size_t PageSize() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace

FileView::~FileView() { Unmap(); }

void FileView::Unmap() {
  if (base_ != nullptr) munmap(base_, base_len_);
  base_ = nullptr;
  data_ = nullptr;
  base_len_ = size_ = 0;
}

int FileView::Map(const File& f, std::int64_t offset, std::size_t len) {
  Unmap();
  if (len == 0) return 0;
  // mmap needs a page-aligned offset: with 4096-byte pages and offset 10000, skip is 1808, so the
  // mapping starts at 8192, spans len+1808 bytes and data_ starts 1808 bytes in.
  auto skip = static_cast<std::size_t>(offset) % PageSize();
  void* p = mmap(nullptr, len + skip, PROT_READ, MAP_SHARED | MAP_POPULATE, f.fd(),
                 static_cast<off_t>(offset) - static_cast<off_t>(skip));
  if (p == MAP_FAILED) return errno;
  base_ = p;
  base_len_ = len + skip;
  data_ = static_cast<const unsigned char*>(p) + skip;
  size_ = len;
  return 0;
}

int ScanView(const FileView& view, void (*scan)(void* ctx, const unsigned char* data, std::size_t size),
             void* ctx) {
  InstallBusHandler();
  sigjmp_buf guard;
  // A nonzero return means OnBus jumped back here; the savemask of 1 restores the signal mask that
  // was in force at the sigsetjmp.
  if (sigsetjmp(guard, 1) != 0) {
    tls_guard = nullptr;
    return EFAULT;
  }
  tls_guard = &guard;
  scan(ctx, view.data(), view.size());
  tls_guard = nullptr;
  return 0;
}

}  // namespace plat
