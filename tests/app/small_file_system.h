#pragma once
// A real file system that is full or read-only, for the writers' failure
// paths: a 64 KiB tmpfs mounted for one test where the test may mount (it
// runs as root), and otherwise the nearest real refusal the kernel makes.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvane::app::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::filesystem::path where) : path_(std::move(where)) {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) (void)::umount2(path_.c_str(), MNT_DETACH);
    if (limited_) (void)::setrlimit(RLIMIT_FSIZE, &saved_limit_);
    if (write_protected_) (void)::chmod(path_.c_str(), 0755);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool mounted() const { return mounted_; }

  // Every block taken: the next write of a file here fails with ENOSPC.
  // Without a mount, files grow no larger than 64 bytes (EFBIG, with
  // SIGXFSZ ignored), which is as real a refusal halfway through a write.
  // Answers how the disk was made full, for the test's log.
  std::string fill() {
    if (mounted_) {
      std::ofstream filler(path_ / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
      return "a full tmpfs";
    }
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
    rlimit small = saved_limit_;
    small.rlim_cur = 64;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    return limited_ ? "RLIMIT_FSIZE of 64 bytes" : "";
  }

  // Nothing can be created here any more: a read-only remount, or without
  // a mount a folder without write permission (which root would pass).
  bool make_read_only() {
    if (mounted_) return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (::geteuid() == 0) return false;
    write_protected_ = ::chmod(path_.c_str(), 0555) == 0;
    return write_protected_;
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  bool limited_ = false;
  bool write_protected_ = false;
  rlimit saved_limit_{};
};

}  // namespace orvane::app::testing
