// Local file-system work of the local panel: attributes, masks, paths, tree delete and rename.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LocalPanel.h"
#include "NativeNames.h"
#include "Volumes.h"

namespace local {

// Reads through a duplicate of the descriptor, because closedir also closes the descriptor that
// fdopendir took; this leaves the caller's dirFd open. When dup or fdopendir fails, the list comes
// back empty.
QList<QByteArray> entryNames(int dirFd) {
  QList<QByteArray> out;
  const int fd = ::dup(dirFd);
  if (fd < 0) return out;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return out;
  }
  while (dirent* e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    // Names are kept as raw bytes; callers convert them or pass them to *at calls.
    if (n != "." && n != "..") out << n;
  }
  ::closedir(d);
  return out;
}

AttributeSet normalSet() { return {true, 0}; }

// All four bits are set and normal is on, so listed() excludes no file.
AttributeSet allFilesSet() { return {true, faArchive | faSystem | faHidden | faReadOnly}; }

// A dot name is hidden whatever stat reports. stat follows links: a link to a regular file counts
// as archive, and a failed stat (dangling link, vanished entry) gives only faSystem plus the
// hidden bit. For example, ".cfg", a regular file with mode 0444, gives 0x02|0x20|0x01 = 0x23.
unsigned attributesOf(const QString& folder, const QString& name) {
  unsigned a = name.startsWith(QLatin1Char('.')) ? unsigned(faHidden) : 0u;
  struct stat st {};
  if (::stat(plat::toNativePath(joinPath(folder, name)).constData(), &st) != 0) return a | faSystem;
  a |= S_ISREG(st.st_mode) ? faArchive : faSystem;
  // Only the owner-write bit is tested, not whether the current user may write.
  if ((st.st_mode & S_IWUSR) == 0) a |= faReadOnly;
  return a;
}

// Hidden and system work as exclusions, and each needs its own bit in the set. A file that passes
// both needs set.normal or one shared bit: 0x21 passes {false, faReadOnly}, while 0x20 fails
// because 0x20 & 0x01 is 0.
bool listed(unsigned attributes, const AttributeSet& set) {
  if ((attributes & faHidden) && !(set.attributes & faHidden)) return false;
  if ((attributes & faSystem) && !(set.attributes & faSystem)) return false;
  return set.normal || (attributes & set.attributes) != 0;
}

namespace {

// Case folding covers every Unicode letter, unlike startsWithName, which folds only a to z.
bool sameLetter(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// Backtracking wildcard match that remembers only the latest '*'. On a mismatch, that star absorbs
// one more character of s and matching resumes after it. Trace for "ab.c" against "*.c": the star
// is at 0; 'a' and 'b' fail against '.', so mark moves to 2; then ".c" matches and pi ends at 3,
// the pattern size.
bool glob(const QString& s, const QString& p) {
  qsizetype si = 0, pi = 0, star = -1, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == QLatin1Char('*')) {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == QLatin1Char('?') || sameLetter(p[pi], s[si]))) {
      ++si;
      ++pi;
    } else if (star >= 0) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == QLatin1Char('*')) ++pi;
  return pi == p.size();
}

bool asciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

}  // namespace

// Each ';'-separated part is trimmed and tried in turn; the first match wins. A mask with no
// non-empty part ("", ";", spaces) matches every name. For example, "README" against "*.txt; *.*":
// both globs fail, then the ".*" rule tries "*" and matches.
bool matchesMask(const QString& name, const QString& mask) {
  bool any = false;
  for (const QString& part : mask.split(QLatin1Char(';'))) {
    const QString p = part.trimmed();
    if (p.isEmpty()) continue;
    any = true;
    if (glob(name, p)) return true;
    if (p.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')) && glob(name, p.chopped(2)))
      return true;
  }
  return !any;
}

// For example, ("/", "etc") gives "/etc", ("/home", "x") gives "/home/x", ("/home", "/tmp") gives
// "/tmp", and an empty folder gives "/x".
QString joinPath(const QString& folder, const QString& name) {
  if (name.startsWith(QLatin1Char('/'))) return name;
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Empty text never matches. Only ASCII letters ignore case, so "a" equals "A" but "é" differs from
// "É".
bool startsWithName(const QString& entry, const QString& text) {
  if (text.isEmpty() || entry.size() < text.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar a = entry[i], b = text[i];
    if (a == b) continue;
    if (asciiLetter(a) && asciiLetter(b) && a.toLower() == b.toLower()) continue;
    return false;
  }
  return true;
}

namespace {

// Carries the result through the recursion; only the first failing path is kept, and later
// failures only leave ok false.
struct TreeDelete {
  TreeDeleteResult result;
  QStringList volumes = plat::mountedVolumes();  // read once for the whole tree

  // Paths are compared as strings built by appending names. The root "/" is never treated as a
  // volume here; a listed mount point is caught even when its device number equals its parent's.
  bool volumeRoot(const QByteArray& path) const {
    const QString p = plat::fromNativePath(path);
    return p != QLatin1String("/") && volumes.contains(p);
  }

  void fail(const QByteArray& path) {
    if (result.ok) result.failedPath = plat::fromNativePath(path);
    result.ok = false;
  }

  // Removes what the open folder holds; true when it is empty afterwards.
  bool empty(int dirFd, dev_t dev, const QByteArray& path) {
    // Works relative to dirFd with *at calls and AT_SYMLINK_NOFOLLOW, so a link found inside is
    // unlinked itself and never entered. `path` only names entries in the result.
    bool all = true;
    for (const QByteArray& name : entryNames(dirFd)) {
      const QByteArray child = path + '/' + name;
      struct stat st {};
      if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished between the listing and the stat counts as removed.
        if (errno == ENOENT) continue;
        fail(child);
        all = false;
        continue;
      }
      if (!S_ISDIR(st.st_mode)) {
        // Flag 0 removes any non-folder, links included; ENOENT again counts as gone.
        if (::unlinkat(dirFd, name.constData(), 0) != 0 && errno != ENOENT) {
          fail(child);
          all = false;
        }
        continue;
      }
      if (st.st_dev != dev || volumeRoot(child)) {
        fail(child);  // another mounted file system stays as it is
        all = false;
        continue;
      }
      // O_NOFOLLOW and the dev/inode comparison make sure the folder entered is the one just
      // checked. If the entry was replaced in between, it is recorded as failed and not entered.
      const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat opened {};
      if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        if (fd >= 0) ::close(fd);
        fail(child);
        all = false;
        continue;
      }
      // The recursion depth follows the tree depth, and each level holds one descriptor until its
      // call returns. The descriptor is closed before AT_REMOVEDIR.
      const bool inner = empty(fd, dev, child);
      ::close(fd);
      // When the inner call failed, it has already recorded a deeper path, so only an rmdir
      // failure records this folder.
      if (!inner || ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0) {
        if (inner) fail(child);
        all = false;
      }
    }
    return all;
  }
};

}  // namespace

// Checks in order: "/" and a path lstat cannot read fail; a non-folder, including a link to a
// folder, is unlinked. A folder on a device other than its parent's, or one listed as a volume,
// fails untouched. Otherwise its contents are emptied through descriptors and rmdir removes it.
// Entries removed before a failure stay removed.
TreeDeleteResult deleteTree(const QString& path) {
  TreeDelete work;
  // "/tmp/a/" becomes "/tmp/a" and "/tmp/.." becomes "/", so the root test and the parent lookup
  // see a normalized path.
  const QString clean = QDir::cleanPath(path);
  const QByteArray native = plat::toNativePath(clean);
  struct stat st {};
  if (clean == QLatin1String("/") || ::lstat(native.constData(), &st) != 0) {
    work.fail(native);
    return work.result;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(native.constData()) != 0) work.fail(native);
    return work.result;
  }
  struct stat parent {};
  const QByteArray parentPath = plat::toNativePath(QFileInfo(clean).absolutePath());
  if (::stat(parentPath.constData(), &parent) != 0 || parent.st_dev != st.st_dev ||
      work.volumeRoot(native)) {
    work.fail(native);
    return work.result;
  }
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened {};
  if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
    if (fd >= 0) ::close(fd);
    work.fail(native);
    return work.result;
  }
  const bool inner = work.empty(fd, st.st_dev, native);
  ::close(fd);
  // rmdir runs only when every entry inside is gone.
  if (inner && ::rmdir(native.constData()) != 0) work.fail(native);
  return work.result;
}

// Tries renameat2 with RENAME_NOREPLACE first; EEXIST means the name is taken. EINVAL or ENOSYS
// lead to the fallback; any other errno is Failed. In the fallback, lstat counts a dangling link
// as an existing target.
RenameResult renameNoReplace(const QString& from, const QString& to) {
  const QByteArray src = plat::toNativePath(from);
  const QByteArray dst = plat::toNativePath(to);
  if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
    return RenameResult::Ok;
  if (errno == EEXIST) return RenameResult::TargetExists;
  if (errno != EINVAL && errno != ENOSYS) return RenameResult::Failed;
  // A file system without the no-replace form: look first.
  struct stat st {};
  if (::lstat(dst.constData(), &st) == 0) return RenameResult::TargetExists;
  return ::rename(src.constData(), dst.constData()) == 0 ? RenameResult::Ok : RenameResult::Failed;
}

}  // namespace local
