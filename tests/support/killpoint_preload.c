// A kill point for the tests, preloaded into a program (LD_PRELOAD): it
// counts the calls with which the program changes files and either lists
// them or ends the program with SIGKILL on entering the chosen one, so
// that call is never made.
//
//   RIVUZAZ_KILLPOINT=NAME:N        SIGKILL before the N-th call NAME
//   RIVUZAZ_KILLPOINT_LIST=FILE     one line "NAME N KIND" a call, KIND
//                                   f (a point), o (a write to something
//                                   that is not a file) or p (such a
//                                   write that ends with the prompt)
//   RIVUZAZ_KILLPOINT_PROMPT=TEXT   the prompt
//   RIVUZAZ_KILLPOINT_ACK=FILE      writes to this file (the program's
//                                   acknowledgement log) are "ack", not
//                                   "write"
//
// Each name has its own count. The other names are the kernel's: pwrite
// and pwrite64 are "pwrite64", ftruncate64 is "ftruncate". The list and
// the kill use raw system calls, so nothing here counts itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

enum call { WRITE, PWRITE64, WRITEV, RENAME, RENAMEAT, RENAMEAT2, UNLINK, UNLINKAT, LINK, LINKAT,
            FSYNC, FDATASYNC, MSYNC, FTRUNCATE, ACK, CALLS };
static const char* const names[CALLS] = {"write", "pwrite64", "writev", "rename", "renameat",
                                         "renameat2", "unlink", "unlinkat", "link", "linkat",
                                         "fsync", "fdatasync", "msync", "ftruncate", "ack"};

static long counts[CALLS];
static enum call kill_call = CALLS;
static long kill_nth;
static int list_fd = -1;
static const char* prompt;
static size_t prompt_len;
static const char* ack_path;
static struct stat ack_st; // once the log exists
static int ack_seen;

// The next definition of a libc function: the real one, or a sanitizer
// runtime's wrapper of it.
static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }
#define REAL(ret, name, params) static ret(*real_##name) params
#define RESOLVE(name) (real_##name ? (void)0 : (void)(*(void**)&real_##name = next(#name)))

REAL(ssize_t, write, (int, const void*, size_t));
REAL(ssize_t, pwrite, (int, const void*, size_t, off_t));
REAL(ssize_t, pwrite64, (int, const void*, size_t, off64_t));
REAL(ssize_t, writev, (int, const struct iovec*, int));
REAL(int, rename, (const char*, const char*));
REAL(int, renameat, (int, const char*, int, const char*));
REAL(int, renameat2, (int, const char*, int, const char*, unsigned));
REAL(int, unlink, (const char*));
REAL(int, unlinkat, (int, const char*, int));
REAL(int, link, (const char*, const char*));
REAL(int, linkat, (int, const char*, int, const char*, int));
REAL(int, fsync, (int));
REAL(int, fdatasync, (int));
REAL(int, msync, (void*, size_t, int));
REAL(int, ftruncate, (int, off_t));
REAL(int, ftruncate64, (int, off64_t));

// Everything is looked up here, before the program runs: a first write
// from a signal handler must not have to call dlsym.
__attribute__((constructor)) static void setup(void) {
  RESOLVE(write), RESOLVE(pwrite), RESOLVE(pwrite64), RESOLVE(writev), RESOLVE(rename);
  RESOLVE(renameat), RESOLVE(renameat2), RESOLVE(unlink), RESOLVE(unlinkat), RESOLVE(link);
  RESOLVE(linkat), RESOLVE(fsync), RESOLVE(fdatasync), RESOLVE(msync), RESOLVE(ftruncate);
  RESOLVE(ftruncate64);
  const char* k = getenv("RIVUZAZ_KILLPOINT");
  const char* colon = k ? strrchr(k, ':') : NULL;
  for (int c = 0; colon && c < CALLS; ++c)
    if (strlen(names[c]) == (size_t)(colon - k) && strncmp(k, names[c], (size_t)(colon - k)) == 0)
      kill_call = (enum call)c, kill_nth = atol(colon + 1);
  const char* list = getenv("RIVUZAZ_KILLPOINT_LIST");
  if (list) list_fd = (int)syscall(SYS_openat, AT_FDCWD, list, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  prompt = getenv("RIVUZAZ_KILLPOINT_PROMPT");
  prompt_len = prompt ? strlen(prompt) : 0;
  ack_path = getenv("RIVUZAZ_KILLPOINT_ACK");
}

static void list(enum call c, long nth, char kind) {
  char line[64], digits[24];
  size_t n = strlen(names[c]), d = 0;
  memcpy(line, names[c], n);
  line[n++] = ' ';
  do digits[d++] = (char)('0' + nth % 10); while ((nth /= 10) > 0);
  while (d > 0) line[n++] = digits[--d];
  line[n++] = ' ';
  line[n++] = kind;
  line[n++] = '\n';
  syscall(SYS_write, list_fd, line, n);
}

// Counts a call; the chosen one ends the process before it is made.
static void point(enum call c, char kind) {
  long nth = __atomic_add_fetch(&counts[c], 1, __ATOMIC_SEQ_CST);
  if (list_fd >= 0) list(c, nth, kind);
  if (c != kill_call || nth != kill_nth) return;
  syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
  for (;;) pause();
}

static int is_ack(const struct stat* st) {
  if (!ack_path) return 0;
  if (!ack_seen) {
    struct stat a;
    if (stat(ack_path, &a) != 0) return 0;
    ack_st = a, ack_seen = 1;
  }
  return st->st_dev == ack_st.st_dev && st->st_ino == ack_st.st_ino;
}

// A write is a point only to a regular file; to anything else it is
// counted, and its data is looked at for the prompt.
static void write_point(enum call c, int fd, const void* data, size_t n) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    point(is_ack(&st) ? ACK : c, 'f');
    return;
  }
  int at_prompt = prompt_len && n >= prompt_len && memcmp((const char*)data + n - prompt_len, prompt, prompt_len) == 0;
  point(c, at_prompt ? 'p' : 'o');
}

ssize_t write(int fd, const void* buf, size_t n) {
  RESOLVE(write);
  write_point(WRITE, fd, buf, n);
  return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  RESOLVE(pwrite);
  write_point(PWRITE64, fd, buf, n);
  return real_pwrite(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
  RESOLVE(pwrite64);
  write_point(PWRITE64, fd, buf, n);
  return real_pwrite64(fd, buf, n, off);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  RESOLVE(writev);
  const struct iovec last = count > 0 ? iov[count - 1] : (struct iovec){NULL, 0};
  write_point(WRITEV, fd, last.iov_base, last.iov_len);
  return real_writev(fd, iov, count);
}

int rename(const char* from, const char* to) {
  RESOLVE(rename);
  point(RENAME, 'f');
  return real_rename(from, to);
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
  RESOLVE(renameat);
  point(RENAMEAT, 'f');
  return real_renameat(fromdir, from, todir, to);
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned flags) {
  RESOLVE(renameat2);
  point(RENAMEAT2, 'f');
  return real_renameat2(fromdir, from, todir, to, flags);
}

int unlink(const char* path) {
  RESOLVE(unlink);
  point(UNLINK, 'f');
  return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  RESOLVE(unlinkat);
  point(UNLINKAT, 'f');
  return real_unlinkat(dir, path, flags);
}

int link(const char* from, const char* to) {
  RESOLVE(link);
  point(LINK, 'f');
  return real_link(from, to);
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
  RESOLVE(linkat);
  point(LINKAT, 'f');
  return real_linkat(fromdir, from, todir, to, flags);
}

int fsync(int fd) {
  RESOLVE(fsync);
  point(FSYNC, 'f');
  return real_fsync(fd);
}

int fdatasync(int fd) {
  RESOLVE(fdatasync);
  point(FDATASYNC, 'f');
  return real_fdatasync(fd);
}

int msync(void* at, size_t n, int flags) {
  RESOLVE(msync);
  point(MSYNC, 'f');
  return real_msync(at, n, flags);
}

int ftruncate(int fd, off_t size) {
  RESOLVE(ftruncate);
  point(FTRUNCATE, 'f');
  return real_ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) {
  RESOLVE(ftruncate64);
  point(FTRUNCATE, 'f');
  return real_ftruncate64(fd, size);
}
