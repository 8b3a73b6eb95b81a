// Code-page conversion and detection throughput.
//
//   bench_codepages.exe [TextMB] [DetectMB]
//
// TextMB megabytes of UTF-16 text (default 100) are converted to UTF-8, 1252, 932, UTF-16
// big-endian, the Chinese forms 936, 54936 and 52936 and the Korean 949 and 50225 in pieces
// of 250,000 characters (as the saver converts groups of rows) and back in the same pieces (as
// the loader converts blocks); DetectMB megabytes (default 1) of 8-bit text are given to the
// statistical detector whole, and the first 8 KB to DetectCodePage. One line per figure, in MB/s
// of the input of each step.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "common/CharsetMap.h"
#include "common/CodePageDetect.h"
#include "platform/StringList.h"

namespace {

const wchar_t* const kFrench =
    L"Paris est la capitale de la France et la ville la plus peuplée du pays. Située au cœur du "
    L"Bassin parisien, elle est célèbre pour ses musées, ses théâtres et ses cafés.\r\n";
const wchar_t* const kJapanese =
    L"東京は日本の首都であり、世界でも有数の大都市です。Tokyo is the capital of Japan. 多くの企業の"
    L"本社が集まっており、政治と経済の中心となっています。\r\n";
const wchar_t* const kMixed =
    L"Grüße aus München — Привет из Москвы — 東京からこんにちは — plain ASCII as well.\r\n";
const wchar_t* const kChinese =
    L"北京是中华人民共和国的首都，也是全国的政治、文化和国际交往中心。Beijing is the capital of "
    L"China. 城市历史悠久，名胜古迹众多。\r\n";
const wchar_t* const kKorean =
    L"서울은 대한민국의 수도이며 정치, 경제, 사회, 문화의 중심지이다. Seoul is the capital of Korea. "
    L"한강이 도시를 가로질러 흐른다.\r\n";
const wchar_t* const kRussian =
    L"Москва — столица России, крупнейший по численности населения город страны и самый большой "
    L"город Европы. Город расположен на реке Москве.\r\n";

using bench::Seconds;

std::wstring Repeat(const wchar_t* Line, size_t Chars) {
  const std::wstring line = Line;
  std::wstring text;
  text.reserve(Chars + line.size());
  while (text.size() < Chars) text += line;
  text.resize(Chars);
  return text;
}

void Convert(const wchar_t* Label, const wchar_t* Line, int CodePage, size_t Chars) {
  const std::wstring text = Repeat(Line, Chars);
  const double mb = static_cast<double>(text.size() * sizeof(wchar_t)) / (1024.0 * 1024.0);
  constexpr size_t kPiece = 250000;
  std::vector<std::string> pieces;
  pieces.reserve(text.size() / kPiece + 1);

  auto start = std::chrono::steady_clock::now();
  size_t bytes = 0;
  for (size_t pos = 0; pos < text.size(); pos += kPiece) {
    pieces.push_back(CharsetMap::WideStringToCodePage(text.substr(pos, kPiece), CodePage));
    bytes += pieces.back().size();
  }
  const double encodeSeconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  size_t chars = 0;
  std::wstring back;
  for (const std::string& piece : pieces) {
    CharsetMap::CodePageBufferToWideString(piece.data(), static_cast<int>(piece.size()), back, CodePage);
    chars += back.size();
  }
  const double decodeSeconds = Seconds(start);
  const double byteMb = static_cast<double>(bytes) / (1024.0 * 1024.0);

  std::printf("%-6ls %5d encode: %8.1f MB/s (%.0f MB UTF-16 -> %.0f MB)\n", Label, CodePage,
              mb / encodeSeconds, mb, byteMb);
  std::printf("%-6ls %5d decode: %8.1f MB/s (%.0f MB -> %zu characters%s)\n", Label, CodePage,
              byteMb / decodeSeconds, byteMb, chars, chars == text.size() ? "" : ", MISMATCH");
}

void Detect(const wchar_t* Label, const wchar_t* Line, int CodePage, size_t Bytes) {
  std::string data;
  const std::string line = CharsetMap::WideStringToCodePage(Line, CodePage);
  while (data.size() < Bytes) data += line;
  data.resize(Bytes);
  const double mb = static_cast<double>(data.size()) / (1024.0 * 1024.0);

  codepage::TStatisticalCodePageDetector detector;
  std::vector<codepage::TDetectedCodePage> candidates;
  auto start = std::chrono::steady_clock::now();
  detector.Detect(data.data(), data.size(), candidates);
  const double seconds = Seconds(start);
  std::printf("detect %-8ls %5d: %8.1f MB/s (%.1f MB, found %d)\n", Label, CodePage, mb / seconds, mb,
              candidates.empty() ? 0 : candidates[0].CodePage);

  TStringList list;
  constexpr int kRuns = 50;
  start = std::chrono::steady_clock::now();
  int found = 0;
  for (int i = 0; i < kRuns; ++i) found = CharsetMap::DetectCodePage(data, list, 0);
  std::printf("DetectCodePage %-8ls: %8.2f ms per call on the first 8 KB (found %d)\n", Label,
              Seconds(start) * 1000.0 / kRuns, found);
}

}  // namespace

int main(int argc, char** argv) {
  const double textMb = argc > 1 ? std::atof(argv[1]) : 100.0;
  const double detectMb = argc > 2 ? std::atof(argv[2]) : 1.0;
  const size_t chars = static_cast<size_t>(textMb * 1024 * 1024 / sizeof(wchar_t));
  const size_t detectBytes = static_cast<size_t>(detectMb * 1024 * 1024);

  CharsetMap::InitCharsetMap();
  std::printf("MLang %s\n", CharsetMap::UseMultiLang() ? "in use" : "not available");
  try {
    Convert(L"mixed", kMixed, 65001, chars);
    Convert(L"French", kFrench, 1252, chars);
    Convert(L"Japan", kJapanese, 932, chars);
    // The UTF-16 forms and the Chinese and Korean forms that have converters of our own where
    // the system lacks them, beside the system's own 936 and 949.
    Convert(L"mixed", kMixed, 1201, chars);
    Convert(L"China", kChinese, 936, chars);
    Convert(L"China", kChinese, 54936, chars);
    Convert(L"China", kChinese, 52936, chars);
    Convert(L"Korea", kKorean, 949, chars);
    Convert(L"Korea", kKorean, 50225, chars);
    Detect(L"Russian", kRussian, 1251, detectBytes);
    Detect(L"Japanese", kJapanese, 932, detectBytes);
  } catch (const std::exception& e) {
    std::printf("failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
