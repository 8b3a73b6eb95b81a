// Loading and saving large documents: writes a file in each of UTF-8, UTF-16 and Windows-1252
// (mostly ASCII text with some Latin-1 words and a rare CJK one), and in UTF-8 of text with
// many CJK words, loads it into a line store, saves it again, checks that the saved bytes are
// the file's, and frees the store. Each figure is printed beside the reference it is measured
// against, taken in the same run on the same file:
//   load   against its floor: decoding the file block by block into one reused buffer with
//          the system converter plus touching as much fresh memory as the store's text needs
//          (one byte a character for rows below U+0100, two for the others) (goal: within 1.25
//          times);
//          and against the decoding alone, as before;
//   memory the store's memory after loading, per byte of the file (goal: at most 1.3 for
//          mostly-ASCII UTF-8 and 1252 text);
//   save   against copying the file and flushing the copy to the disk, as `cp` and `sync` do
//          (read and write in blocks, then FlushFileBuffers; goal: within 2 times), and against encoding the
//          whole text into one buffer and writing it, and against its floor, writing as many
//          bytes from one reused block and flushing them; the save itself writes beside the target,
//          flushes and renames;
//   save memory  the most the process held beyond the loaded store while the save ran, per
//          byte of the file (sampled every few milliseconds; goal: at most 0.2, so that the
//          whole stays within 1.3);
//   close  against the load (goal: under a tenth).
//
//   bench_loadsave [megabytes=250] [lineLength=40 | source folder] [folder=the temporary folder] [stages]
//
// With a source folder in place of the line length (a Windows path, e.g. Z:\work\.deps\src),
// the UTF-8, 1252 and UTF-16 files are real text instead: the text files found under it (no
// NUL byte, valid UTF-8; at most 32 MB of them) repeated line by line up to the size, with
// CR LF breaks; characters 1252 lacks become what the system's converter makes of
// them. The CJK file stays generated.
//
// Each encoding runs in a child process of its own (the same program with the encoding as a
// fourth argument), so that each one's peak memory is its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/memo/QvMemoStringsTestHost.h"
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksAhead.h"
#include "memo/store/RowBlocksAppend.h"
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

// One line of text: words of the sample, some of them with characters beyond ASCII. With
// cjk, Chinese words are as common as the others; otherwise (mostly-ASCII text) one word in
// a few thousand is Chinese, and none in Windows-1252, which has none.
std::wstring MakeLine(unsigned seed, size_t length, bool wide, bool cjk) {
  static const wchar_t* words[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur", L"adipiscing",
                                   L"elit", L"sed", L"caf\u00e9", L"na\u00efve", L"r\u00e9sum\u00e9", L"\u00fcber",
                                   L"\u4e2d\u6587", L"\u65e5\u672c"};
  std::wstring line;
  while (line.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const unsigned pick = seed >> 16;
    if (cjk)
      line += words[pick % 15];
    else if (wide && pick % 4096 == 0)
      line += words[13 + pick / 4096 % 2];
    else
      line += words[pick % 13 < 12 ? pick % 9 : 9 + pick / 13 % 4];  // an accented word in about 13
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
  return CharsetMap::WideStringToCodePage(line, std::string(encoding) == "1252" ? 1252 : 65001);
}

int64_t WriteFile(const std::wstring& path, const char* encoding, int64_t size, size_t lineLength) {
  const bool utf16 = std::string(encoding) == "UTF-16";
  const std::string brk = utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
  return bench::WriteRows(path, size, utf16 ? "\xFF\xFE" : "", [&](unsigned n) {
    const size_t len = lineLength / 2 + (n * 2654435761u) % (lineLength + 1);
    return EncodeLine(MakeLine(n, len, std::string(encoding) != "1252", std::string(encoding) == "UTF-8-CJK"), encoding) + brk;
  });
}

// A file of real text: the lines gathered from the source folder, repeated up to the size, each
// ended by CR LF (the sources mix CR LF and LF, and a document of mostly LF breaks is saved
// with LF throughout, so that the saved bytes would differ).
int64_t WriteRealFile(const std::wstring& path, const char* encoding, int64_t size, const std::wstring& source) {
  std::string gathered;
  bench::GatherText(source, gathered, size_t(32) << 20);
  const std::wstring text = UTF8Decode(gathered);
  if (text.empty()) {
    std::printf("no text files under %s\n", UTF8Encode(source).c_str());
    return 0;
  }
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(L'\n', start), text.size() - 1) + 1;
    size_t stop = end - 1;
    while (stop > start && (text[stop - 1] == L'\r' || text[stop - 1] == L'\n')) --stop;
    lines.push_back(EncodeLine(text.substr(start, stop - start) + L"\r\n", encoding));
    start = end;
  }
  const bool utf16 = std::string(encoding) == "UTF-16";
  return bench::WriteRows(path, size, utf16 ? "\xFF\xFE" : "",
                          [&](unsigned n) -> const std::string& { return lines[n % lines.size()]; });
}

uint32_t CodePageOf(const char* encoding) {
  const std::string e = encoding;
  return e == "UTF-16" ? 1200 : e == "1252" ? 1252 : 65001;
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

// The reference of a load: the file read in blocks and decoded into one UTF-16 buffer by the
// system's converter. Returns the characters.
size_t ReadAndDecode(const std::wstring& path, const char* encoding, std::wstring& text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  const bool wide = std::string(encoding) == "UTF-16";
  const UINT cp = std::string(encoding) == "1252" ? 1252 : CP_UTF8;
  text.resize(static_cast<size_t>(size.QuadPart) / (wide ? 2 : 1) + 1);
  std::vector<char> block(1 << 20);
  size_t chars = 0, carry = 0;
  DWORD got = 0;
  while (ReadFile(h, block.data() + carry, static_cast<DWORD>(block.size() - carry), &got, nullptr) && got > 0) {
    size_t n = carry + got;
    size_t use = n;
    if (wide) {
      use &= ~size_t(1);
      std::memcpy(text.data() + chars, block.data(), use);
      chars += use / 2;
    } else {
      if (cp == CP_UTF8)  // end on a character boundary
        while (use > 0 && (static_cast<uint8_t>(block[use - 1]) & 0xC0) == 0x80) --use;
      if (use > 0 && cp == CP_UTF8 && static_cast<uint8_t>(block[use - 1]) >= 0xC0) --use;
      chars += static_cast<size_t>(MultiByteToWideChar(cp, 0, block.data(), static_cast<int>(use), text.data() + chars,
                                                       static_cast<int>(text.size() - chars)));
    }
    carry = n - use;
    std::memmove(block.data(), block.data() + use, carry);
  }
  CloseHandle(h);
  text.resize(chars);
  return chars;
}

// The reference of a save: the whole text encoded into one buffer and written.
void EncodeAndWrite(const std::wstring& path, const char* encoding, const std::wstring& text) {
  std::string bytes;
  if (std::string(encoding) == "UTF-16") {
    bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  } else {
    const UINT cp = std::string(encoding) == "1252" ? 1252 : CP_UTF8;
    bytes.resize(text.size() * 3);
    bytes.resize(static_cast<size_t>(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()),
                                                         bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
  }
  TFileStream f(path, fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The floor of a save: Bytes bytes written from one reused block of memory in writes of 4 MB,
// then flushed to the disk, as the save's writer does with blocks it has encoded; no reading,
// no encoding. Returns the seconds.
double WriteAndFlush(const std::wstring& path, int64_t Bytes) {
  std::string block(size_t(4) << 20, 'x');
  const auto t = std::chrono::steady_clock::now();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD put = 0;
  for (int64_t left = Bytes; left > 0; left -= static_cast<int64_t>(block.size()))
    ::WriteFile(h, block.data(), static_cast<DWORD>(std::min<int64_t>(left, static_cast<int64_t>(block.size()))), &put, nullptr);
  FlushFileBuffers(h);
  CloseHandle(h);
  return Seconds(t);
}

// The most the process commits while Work runs, sampled on a thread of its own.
template <typename F>
SIZE_T MostCommittedDuring(F&& Work) {
  std::atomic<bool> done{false};
  std::atomic<SIZE_T> most{Memory().Committed};
  std::thread sampler([&] {
    while (!done.load()) {
      const SIZE_T now = Memory().Committed;
      if (now > most.load()) most = now;
      Sleep(2);
    }
  });
  Work();
  done = true;
  sampler.join();
  return std::max(most.load(), Memory().Committed);
}

// The system decoder alone: the file read in blocks and each decoded into one reused buffer
// (so that no fresh memory is touched). Returns the seconds.
double DecodeOnly(const std::wstring& path, const char* encoding) {
  if (std::string(encoding) == "UTF-16") return 0;  // nothing to decode
  const auto t = std::chrono::steady_clock::now();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  const UINT cp = std::string(encoding) == "1252" ? 1252 : CP_UTF8;
  std::vector<char> block(1 << 20);
  std::vector<wchar_t> out(block.size() + 1);
  size_t carry = 0;
  DWORD got = 0;
  while (ReadFile(h, block.data() + carry, static_cast<DWORD>(block.size() - carry), &got, nullptr) && got > 0) {
    const size_t n = carry + got;
    size_t use = n;
    if (cp == CP_UTF8) {
      while (use > 0 && (static_cast<uint8_t>(block[use - 1]) & 0xC0) == 0x80) --use;
      if (use > 0 && static_cast<uint8_t>(block[use - 1]) >= 0xC0) --use;
    }
    MultiByteToWideChar(cp, 0, block.data(), static_cast<int>(use), out.data(), static_cast<int>(out.size()));
    carry = n - use;
    std::memmove(block.data(), block.data() + use, carry);
  }
  CloseHandle(h);
  return Seconds(t);
}

// The bytes the store's text takes: one a character for a line below U+0100, two for others.
size_t StoredTextBytes(const std::wstring& text) {
  size_t bytes = 0, start = 0;
  unsigned widest = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
      bytes += (widest > 0xFF ? 2 : 1) * (i - start);
      widest = 0;
      start = i + 1;
    } else {
      widest |= static_cast<unsigned>(text[i]);
    }
  }
  return bytes;
}

// Fresh memory of the size given, written once, as a store's text is written when it is
// loaded: what the system's giving and mapping those pages costs.
double TouchFreshMemory(size_t bytes) {
  auto t = std::chrono::steady_clock::now();
  char* p = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!p) return 0;
  std::memset(p, 'a', bytes);
  const double secs = Seconds(t);
  VirtualFree(p, 0, MEM_RELEASE);
  return secs;
}

// The stages of a load measured one by one (the "stages" switch), beside the load itself:
//   read   the file read in the loader's blocks;
//   rows   its lines appended to a bare block store, from memory, at the width the loader
//          stores them, with the helper that touches the pool's next chunks beside it (so the
//          store's own work and the memory it touches);
//   touch  fresh memory of the stored text's size, written once (the floor's part);
//   decode the system decoder over the file (the floor's other part).
// The load's rest beyond read and rows is the parser's: the break search, the width check
// and decoding of lines that are not stored as their bytes.
void Stages(const char* encoding, const std::wstring& path, const std::wstring& text, size_t stored, double load) {
  double readTime = 0;
  {
    const auto t = std::chrono::steady_clock::now();
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    std::string block(500000, '\0');
    for (int64_t left = f.GetSize(); left > 0;) {
      const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
      f.ReadBuffer(block.data(), n);
      left -= n;
    }
    readTime = Seconds(t);
  }
  // The lines, each as the loader stores it: its code points as bytes when all lie below
  // U+0100, else its UTF-16 units.
  std::string narrow;
  struct TLine {
    size_t At, Len;
    bool Narrow;
  };
  std::vector<TLine> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = start;
    unsigned widest = 0;
    while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') widest |= text[end++];
    if (widest <= 0xFF) {
      lines.push_back({narrow.size(), end - start, true});
      for (size_t i = start; i < end; ++i) narrow += static_cast<char>(text[i]);
    } else {
      lines.push_back({start, end - start, false});
    }
    if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
    start = end + 1;
  }
  double rowsTime = 0;
  {
    TRowBlocks rows;
    const auto t = std::chrono::steady_clock::now();
    TFillAhead ahead(rows.Memory(), stored);  // as the loader has its pages touched beside it
    for (const TLine& l : lines)
      rows.AppendChars(l.Narrow ? TRowChars{narrow.data() + l.At, l.Len, true} : TRowChars{text.data() + l.At, l.Len, false},
                       TRowBlocks::kCR | TRowBlocks::kLF);
    rowsTime = Seconds(t);
  }
  const double touchTime = TouchFreshMemory(stored), decodeTime = DecodeOnly(path, encoding);
  std::printf("%-8s stages   read %.2f s  rows %.2f s  rest %.2f s  of the load %.2f s;  floor: touch %.2f s  decode %.2f s\n",
              encoding, readTime, rowsTime, load - readTime - rowsTime, load, touchTime, decodeTime);
}

void Compare(const char* encoding, const char* what, double value, const char* unit, const char* reference,
             double ref, const char* goal) {
  std::printf("%-8s %-8s %9.2f %-9s %-34s %9.2f %-9s ratio %6.2f  (goal %s)\n", encoding, what, value, unit,
              reference, ref, unit, ref > 0 ? value / ref : 0.0, goal);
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
  // The switch "stages" (anywhere) adds the stages of each load; the other arguments keep
  // their places without it.
  bool stages = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "stages") continue;
    stages = true;
    for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
    --argc;
    break;
  }
  const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 250;
  const std::string lengthArg = argc > 2 ? argv[2] : "40";
  const bool real = lengthArg.find_first_not_of("0123456789") != std::string::npos;
  const size_t lineLength = real ? 40 : static_cast<size_t>(std::atoi(lengthArg.c_str()));
  const std::string folderArg = argc > 3 ? argv[3] : UTF8Encode(ExcludeTrailingPathDelimiter(GetTempFolder()));
  if (argc <= 4) {
    int failed = 0;
    for (const char* encoding : {"UTF-8", "1252", "UTF-16", "UTF-8-CJK"}) {
      std::fflush(stdout);
      failed |= RunChild(argv[0], (stages ? "stages " : "") + std::to_string(megabytes) + " \"" + lengthArg + "\" \"" + folderArg + "\" " + encoding);
    }
    return failed;
  }
  const char* encoding = argv[4];
  const int64_t size = megabytes * 1024 * 1024;
  const std::wstring folder = UTF8Decode(folderArg);
  const std::wstring src = folder + L"\\fenwix-bench-src.txt", dst = folder + L"\\fenwix-bench-dst.txt";
  const bool generated = !real || std::string(encoding) == "UTF-8-CJK";
  const int64_t bytes = generated ? WriteFile(src, encoding, size, lineLength)
                                  : WriteRealFile(src, encoding, size, UTF8Decode(lengthArg));
  if (bytes == 0) return 1;
  std::printf("%-8s %-28s %s\n", encoding, "text", generated ? "generated" : lengthArg.c_str());

  PlainRead(src);  // the file is read once before anything is timed, so that every step finds it cached
  const TMemory base = Memory();
  bool same = false;
  double loadTime = 0, saveTime = 0, closeTime = 0, perByte = 0, savePeak = 0;
  int rows = 0;
  {
    auto w = std::make_unique<memotest::TStoreWithHost>();
    w->Host.ForcewrapLength = 1 << 30;
    // Tabs kept, as a programmer's editor keeps them: converting them would change the saved
    // bytes of real source text.
    w->Host.PreserveTab = true;
    // The encoding the file was written in: a file of real text may start with a block of
    // ASCII, which the detection would take for the default code page.
    w->Store.SetCodePage(CodePageOf(encoding));
    auto t = std::chrono::steady_clock::now();
    w->Store.LoadFromFile(src, true, nullptr);
    loadTime = Seconds(t);
    Report(encoding, "load", bytes, loadTime);
    const TMemory loaded = Memory();
    rows = w->Store.GetCount();
    perByte = double(loaded.Committed - base.Committed) / double(bytes);
    std::printf("%-8s %-28s %10d rows  code page %u\n", encoding, "loaded", rows, w->Store.GetCodePage());
    t = std::chrono::steady_clock::now();
    bool saved = false;
    const SIZE_T atSave = Memory().Committed;
    const SIZE_T most = MostCommittedDuring([&] { saved = w->Store.SaveToFile(dst, nullptr); });
    saveTime = Seconds(t);
    savePeak = double(most - atSave) / double(bytes);
    Report(encoding, "save", bytes, saveTime);
    same = saved && SameBytes(src, dst);
    std::printf("%-8s %-28s %s\n", encoding, "saved bytes are the file's", same ? "yes" : "NO");
    t = std::chrono::steady_clock::now();
    w.reset();
    closeTime = Seconds(t);
  }
  const double peak = static_cast<double>(Memory().Peak - base.Committed);
  std::printf("%-8s %-28s %10.1f MB  (%.2f times the file)\n", encoding, "peak memory of load and save",
              peak / (1024.0 * 1024.0), peak / static_cast<double>(bytes));

  // The references, after the store is gone.
  double decodeTime = 0, encodeTime = 0, floorTime = 0;
  size_t chars = 0, stored = 0;
  {
    std::wstring text;
    auto t = std::chrono::steady_clock::now();
    chars = ReadAndDecode(src, encoding, text);
    decodeTime = Seconds(t);
    stored = StoredTextBytes(text);
    floorTime = TouchFreshMemory(stored) + DecodeOnly(src, encoding);
    if (stages) Stages(encoding, src, text, stored, loadTime);
    t = std::chrono::steady_clock::now();
    EncodeAndWrite(dst, encoding, text);
    encodeTime = Seconds(t);
  }
  DeleteFileW(dst.c_str());
  const double copyTime = bench::CopyAndFlush(src, dst);
  DeleteFileW(dst.c_str());
  const double floorWrite = WriteAndFlush(dst, bytes);
  Compare(encoding, "load", loadTime, "s", "floor: decode + touch stored text", floorTime,
          "at most 1.25");
  Compare(encoding, "load", loadTime, "s", "read and decode into one buffer", decodeTime, "at most 2");
  Compare(encoding, "memory", perByte, "B/byte", "the stored text alone", double(stored) / double(bytes),
          "at most 1.3 B/byte for mostly-ASCII UTF-8 and 1252");
  std::printf("%-8s %-28s %10.1f MB  (UTF-16: %.1f MB)\n", encoding, "stored text", MB(int64_t(stored)),
              MB(int64_t(2 * chars)));
  Compare(encoding, "save", saveTime, "s", "copy the file and flush (cp + sync)", copyTime, "at most 2");
  Compare(encoding, "save", saveTime, "s", "encode into one buffer and write", encodeTime, "at most 2");
  Compare(encoding, "save", saveTime, "s", "floor: write from memory and flush", floorWrite, "-");
  Compare(encoding, "save mem", perByte + savePeak, "B/byte", "the loaded store at rest", perByte,
          "at most 1.3 B/byte");
  Compare(encoding, "close", closeTime, "s", "the load", loadTime, "under 0.1");
  (void)rows;
  DeleteFileW(src.c_str());
  DeleteFileW(dst.c_str());
  std::fflush(stdout);
  return same ? 0 : 1;
}
