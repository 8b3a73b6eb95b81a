// Loading and saving large documents: writes a file in each of UTF-8, UTF-16 and Windows-1252,
// times a plain read loop over it, loads it into a line store, saves it again, checks that the
// saved bytes are the file's, and prints the speed of each step and the memory the store took.
//
//   bench_loadsave [megabytes=1024] [lineLength=250] [folder=the temporary folder]
//
// Each encoding runs in a child process of its own (the same program with the encoding as a
// fourth argument), so that each one's peak memory is its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/memo/QvMemoStringsTestHost.h"
#include "common/CharsetMap.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "BenchSupport.h"
#include "platform/Win.h"

namespace {

using bench::Memory;
using bench::Seconds;
using bench::TMemory;

double MB(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void Report(const char* encoding, const char* what, int64_t bytes, double secs) {
  std::printf("%-8s %-28s %10.1f MB  %8.2f s  %9.1f MB/s\n", encoding, what, MB(bytes), secs,
              secs > 0 ? MB(bytes) / secs : 0.0);
}

// One line of text: words of the sample, some of them with characters beyond ASCII.
std::wstring MakeLine(unsigned seed, size_t length, bool wide) {
  static const wchar_t* words[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"caf\u00e9", L"na\u00efve",
                                   L"r\u00e9sum\u00e9", L"\u00fcber", L"\u4e2d\u6587", L"\u65e5\u672c"};
  const size_t count = wide ? 11 : 9;  // Windows-1252 has no Chinese
  std::wstring line;
  while (line.size() < length) {
    seed = seed * 1103515245u + 12345u;
    line += words[(seed >> 16) % count];
    line += L' ';
  }
  line.resize(length);
  return line;
}

std::string EncodeLine(const std::wstring& line, const char* encoding) {
  if (std::string(encoding) == "UTF-16") {
    std::string out(line.size() * 2, '\0');
    for (size_t i = 0; i < line.size(); ++i) {
      out[2 * i] = static_cast<char>(line[i] & 0xFF);
      out[2 * i + 1] = static_cast<char>(line[i] >> 8);
    }
    return out;
  }
  return CharsetMap::WideStringToCodePage(line, std::string(encoding) == "UTF-8" ? 65001 : 1252);
}

int64_t WriteFile(const std::wstring& path, const char* encoding, int64_t size, size_t lineLength) {
  TFileStream f(path, fmCreate);
  std::string chunk;
  if (std::string(encoding) == "UTF-16") chunk = "\xFF\xFE";
  const std::string brk = std::string(encoding) == "UTF-16" ? std::string("\r\0\n\0", 4) : std::string("\r\n");
  int64_t written = 0;
  for (unsigned n = 0; written + static_cast<int64_t>(chunk.size()) < size; ++n) {
    const size_t len = lineLength / 2 + (n * 2654435761u) % (lineLength + 1);
    chunk += EncodeLine(MakeLine(n, len, std::string(encoding) != "1252"), encoding) + brk;
    if (chunk.size() > (4u << 20)) {
      f.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
      written += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  f.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
  return written + static_cast<int64_t>(chunk.size());
}

int64_t PlainRead(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  std::vector<char> buffer(1 << 20);
  int64_t total = 0;
  DWORD got = 0;
  while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) total += got;
  CloseHandle(h);
  return total;
}

bool SameBytes(const std::wstring& a, const std::wstring& b) {
  TFileStream fa(a, fmOpenRead | fmShareDenyNone), fb(b, fmOpenRead | fmShareDenyNone);
  if (fa.GetSize() != fb.GetSize()) return false;
  std::vector<char> x(1 << 20), y(1 << 20);
  for (int64_t left = fa.GetSize(); left > 0;) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(x.size()));
    fa.ReadBuffer(x.data(), n);
    fb.ReadBuffer(y.data(), n);
    if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
    left -= n;
  }
  return true;
}

}  // namespace

// Runs one encoding in a process of its own, so that each peak is its own.
int RunChild(const char* self, const std::string& args) {
  std::wstring command = L"\"" + UTF8Decode(self) + L"\" " + UTF8Decode(args);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("cannot start %s\n", self);
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int main(int argc, char** argv) {
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
  const size_t lineLength = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 250;
  const std::string folderArg = argc > 3 ? argv[3] : UTF8Encode(ExcludeTrailingPathDelimiter(GetTempFolder()));
  if (argc <= 4) {
    int failed = 0;
    for (const char* encoding : {"UTF-8", "UTF-16", "1252"}) {
      std::fflush(stdout);
      failed |= RunChild(argv[0], std::to_string(megabytes) + " " + std::to_string(lineLength) + " \"" + folderArg +
                                      "\" " + encoding);
    }
    return failed;
  }
  const char* encoding = argv[4];
  const int64_t size = megabytes * 1024 * 1024;
  const std::wstring folder = UTF8Decode(folderArg);
  const std::wstring src = folder + L"\\fenwix-bench-src.txt", dst = folder + L"\\fenwix-bench-dst.txt";
  const int64_t bytes = WriteFile(src, encoding, size, lineLength);

  auto t = std::chrono::steady_clock::now();
  const int64_t read = PlainRead(src);
  Report(encoding, "plain read loop", read, Seconds(t));

  const TMemory base = Memory();
  bool same = false;
  {
    memotest::TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Store.SetCodePage(50001);
    t = std::chrono::steady_clock::now();
    w.Store.LoadFromFile(src, true, nullptr);
    Report(encoding, "load", bytes, Seconds(t));
    const TMemory loaded = Memory();
    std::printf("%-8s %-28s %10d rows  %8.1f bytes/row  code page %u\n", encoding, "loaded", w.Store.GetCount(),
                double(loaded.Committed - base.Committed) / std::max(w.Store.GetCount(), 1), w.Store.GetCodePage());
    t = std::chrono::steady_clock::now();
    const bool saved = w.Store.SaveToFile(dst, nullptr);
    Report(encoding, "save", bytes, Seconds(t));
    same = saved && SameBytes(src, dst);
    std::printf("%-8s %-28s %s\n", encoding, "saved bytes are the file's", same ? "yes" : "NO");
    const double peak = static_cast<double>(Memory().Peak - base.Committed);
    std::printf("%-8s %-28s %10.1f MB  (%.2f times the file)\n", encoding, "peak memory", peak / (1024.0 * 1024.0),
                peak / static_cast<double>(bytes));
  }
  DeleteFileW(src.c_str());
  DeleteFileW(dst.c_str());
  std::fflush(stdout);
  return same ? 0 : 1;
}
