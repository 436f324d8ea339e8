// The host layer on Windows. File names are bytes, as the ANSI calls take and give them; they
// go to the wide calls converted as the ANSI calls would convert them, since only the wide
// calls take a name beyond MAX_PATH.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>
#include <string>

#include "testlib/host.h"
#include "testlib/read_limit.h"

namespace testlib::host {

namespace {

// Windows kept the error numbers of DOS, so its codes for a missing file (2), a missing path
// (3), too many open files (4) and denied access (5) already are the harness's numbers; the
// rest pass through as well. System error codes fit 16 bits.
std::uint16_t LastError() {
  return static_cast<std::uint16_t>(::GetLastError());
}

// A write that finds no room is the disk write error; any other failure keeps its number.
std::uint16_t WriteError() {
  DWORD code = ::GetLastError();
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL
             ? kDiskWriteError
             : static_cast<std::uint16_t>(code);
}

// Handles carry only 32 significant bits (64-bit Windows keeps them so for 32-bit processes),
// so one fits the harness's int. No file handle is 0 or -1.
int ToInt(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE ToHandle(int handle) {
  if (handle == kStandardInput) return ::GetStdHandle(STD_INPUT_HANDLE);
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

DWORD Clamped(std::size_t size) {
  return size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
}

// The name for the wide calls: converted with the ANSI code page, as an ANSI call converts it,
// so the bytes name the same file. A deep contest directory can take the full path beyond
// MAX_PATH (260), where the system goes on only with a full path marked by the \\?\ prefix.
std::wstring SystemName(const std::string& path) {
  const int bytes = static_cast<int>(path.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, path.data(), bytes, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), bytes, wide.data(), size);

  const DWORD full_size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full_size == 0) return wide;
  std::wstring full(full_size, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), full_size, full.data(), nullptr));
  if (full.size() < MAX_PATH) return wide;
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}

HANDLE OpenExisting(const std::wstring& name, DWORD access, DWORD flags) {
  return ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

// A contestant's link or junction is opened as itself (and then refused, being a reparse
// point), never followed. Nothing in a working directory is a pipe without a reparse point,
// so the open cannot wait for a writer. A jury file must be a file on a disk: a device or a
// pipe there reads as missing.
Opened Open(const std::string& path, DWORD access, Trust trust, bool needs_write) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (trust == Trust::kContestant) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  const std::wstring name = SystemName(path);
  HANDLE file = OpenExisting(name, access, flags);
  // A program that is still running refuses a write open (a sharing violation). It is there
  // all the same, and nothing is ever written through this handle: open it for reading.
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION &&
      (access & GENERIC_WRITE)) {
    file = OpenExisting(name, access & ~GENERIC_WRITE, flags);
  }
  if (file == INVALID_HANDLE_VALUE) return {kNoHandle, LastError()};

  std::uint16_t error = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    error = trust == Trust::kContestant ? kAccessDenied : kFileNotFound;
  } else if (!::GetFileInformationByHandle(file, &info)) {
    error = LastError();
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    error = kAccessDenied;
  } else if (trust == Trust::kContestant &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    error = kAccessDenied;
  } else if (needs_write && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    error = kAccessDenied;  // even where the open itself was let through
  }
  if (error != 0) {
    ::CloseHandle(file);
    return {kNoHandle, error};
  }
  if (trust == Trust::kContestant) {
    LimitReads(ToInt(file), std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
  }
  return {ToInt(file), 0};
}

}  // namespace

Opened OpenForReading(const std::string& path, Trust trust) {
  return Open(path, GENERIC_READ, trust, false);
}

Opened OpenForReadWrite(const std::string& path, Trust trust) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, trust, true);
}

std::size_t ReadBytes(int handle, void* buffer, std::size_t size, std::uint16_t& error) {
  size = AllowedRead(handle, size);
  if (size == 0) return 0;
  DWORD got = 0;
  if (::ReadFile(ToHandle(handle), buffer, Clamped(size), &got, nullptr)) {
    CountRead(handle, got);
    return got;
  }
  // A pipe on the standard input ends this way once its writer has gone.
  if (::GetLastError() != ERROR_BROKEN_PIPE) error = LastError();
  return 0;
}

std::uint16_t CloseHandle(int handle) {
  ForgetLimit(handle);
  return ::CloseHandle(ToHandle(handle)) ? 0 : LastError();
}

// Written as raw bytes, so the harness's CR LF stays two bytes.
std::uint16_t WriteStandardOutput(std::string_view bytes) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!::WriteFile(out, bytes.data(), Clamped(bytes.size()), &put, nullptr)) return LastError();
    bytes.remove_prefix(put);
  }
  return 0;
}

// The module's file name as the system loaded it: argv[0] is whatever the starting program
// chose to write there, and a bare name would not show the contest directory.
std::string ProgramPath(const char* argv0) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return argv0 != nullptr ? argv0 : "";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

ReplacingFile::~ReplacingFile() {
  Discard();
}

void ReplacingFile::Discard() {
  if (handle_ != kNoHandle) ::CloseHandle(ToHandle(handle_));
  handle_ = kNoHandle;
  if (!temporary_path_.empty()) ::DeleteFileW(SystemName(temporary_path_).c_str());
  temporary_path_.clear();
}

std::uint16_t ReplacingFile::Create(const std::string& final_path) {
  // The move replaces a link at the name; a read-only file or a directory there stays.
  DWORD existing = ::GetFileAttributesW(SystemName(final_path).c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return kAccessDenied;
  }
  final_path_ = final_path;
  // Beside the final name, so the move stays on one volume. A name left by an earlier run
  // of the same process number is passed over.
  const std::string stem = final_path + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-";
  constexpr int kAttempts = 100;
  for (int attempt = 1;; ++attempt) {
    std::string candidate = stem + std::to_string(attempt);
    // Shared with no one, and renamed through this handle: no other process can move, replace
    // or open the file until it carries the final name.
    HANDLE file = ::CreateFileW(SystemName(candidate).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = ToInt(file);
      temporary_path_ = candidate;
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS || attempt == kAttempts) return LastError();
  }
}

std::uint16_t ReplacingFile::Write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD put = 0;
    if (!::WriteFile(ToHandle(handle_), next, Clamped(size), &put, nullptr)) return WriteError();
    if (put == 0) return kDiskWriteError;  // nothing taken: no room left
    next += put;
    size -= put;
  }
  return 0;
}

namespace {

// The name as the system's own calls take it: the full path after \??\.
std::wstring NativeName(const std::string& path) {
  std::wstring full = SystemName(path);
  const DWORD size = ::GetFullPathNameW(full.c_str(), 0, nullptr, nullptr);
  if (size != 0) {
    std::wstring expanded(size, L'\0');
    expanded.resize(::GetFullPathNameW(full.c_str(), size, expanded.data(), nullptr));
    full = expanded;
  }
  if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
  if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Moves the file open as `file` onto `final_path`, replacing what is there: the file itself,
// whatever name another process may have given it meanwhile.
bool RenameOpenFile(HANDLE file, const std::string& final_path) {
  const std::wstring target = NativeName(final_path);
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::string block(bytes, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  target.copy(rename->FileName, target.size());
  return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(bytes));
}

// True when `path` names the file open as `file`, not a link nor another file. Opened for its
// attributes only, which the file's share mode of none allows.
bool NamesFile(const std::string& path, HANDLE file) {
  BY_HANDLE_FILE_INFORMATION ours;
  BY_HANDLE_FILE_INFORMATION named;
  HANDLE other = ::CreateFileW(SystemName(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  bool same =
      ::GetFileInformationByHandle(file, &ours) && ::GetFileInformationByHandle(other, &named) &&
      ours.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
      ours.nFileIndexHigh == named.nFileIndexHigh && ours.nFileIndexLow == named.nFileIndexLow;
  ::CloseHandle(other);
  return same;
}

void DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

// The file is moved into place through its own handle, so the move cannot take another file
// put at the temporary name; the final name is then checked to hold it all the same (same
// volume and file index). Otherwise the run fails, and neither the file at the final name nor
// this one stays behind.
std::uint16_t ReplacingFile::Commit() {
  HANDLE file = ToHandle(handle_);
  handle_ = kNoHandle;
  // On disk before it carries the final name, so a crash cannot leave a short grade file.
  std::uint16_t error = ::FlushFileBuffers(file) ? 0 : WriteError();
  bool renamed = false;
  // Another run of the same checker in the same directory holds its file, just moved to the
  // final name, for a moment longer: wait for it, within bounds.
  for (int attempt = 0; error == 0 && !renamed; ++attempt) {
    renamed = RenameOpenFile(file, final_path_);
    if (renamed) break;
    const DWORD code = ::GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 100) {
      error = static_cast<std::uint16_t>(code);
    } else {
      ::Sleep(10);
    }
  }
  if (renamed) {
    temporary_path_.clear();  // the name is no longer ours
    if (!NamesFile(final_path_, file)) {
      error = kAccessDenied;
      ::DeleteFileW(SystemName(final_path_).c_str());
    }
  }
  if (error != 0) DeleteOnClose(file);
  if (!::CloseHandle(file) && error == 0) {
    error = WriteError();
    ::DeleteFileW(SystemName(final_path_).c_str());
  }
  if (error != 0) {
    Discard();
    return error;
  }
  return 0;
}

// Windows sends no signal for a full disk or a closed pipe: those writes fail with an error
// code already. What could stop an unattended run is a dialog box waiting for someone: the
// one for a drive without a medium, and the one after a crash.
void PrepareProcess() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

// TerminateProcess ends the process at once, running no exit handler and telling no DLL.
// The ExitProcess after it is never reached; it shows the compiler that nothing returns.
void ExitNow(int code) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace testlib::host
