// Code-page detection throughput on 8 KB blocks, the most that detection reads of a file.
//
//   bench_codepagedetect.exe [MB]
//
// MB megabytes (default 4) of text in each of several code pages are cut into blocks of
// 8,192 bytes; every block goes to the statistical detector and, separately, to
// DetectCodePage (which also fills the candidate list as the open dialog shows it). One line
// per text and path: MB/s of input, milliseconds per block, and how many blocks were detected
// as the page they were written in.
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

constexpr size_t kBlock = 8192;

struct TText {
  const wchar_t* Label;
  int CodePage;
  const wchar_t* Line;
};

const TText kTexts[] = {
    {L"Russian", 1251,
     L"Москва — столица России, крупнейший по численности населения город страны. Город расположен "
     L"на реке Москве в центре Восточно-Европейской равнины.\r\n"},
    {L"Russian", 866,
     L"В городе находятся высшие органы государственной власти, многие министерства и ведомства, а "
     L"также крупные университеты, театры и музеи.\r\n"},
    {L"French", 1252,
     L"Paris est la capitale de la France et la ville la plus peuplée du pays. Située au cœur du "
     L"Bassin parisien, elle est célèbre pour ses musées.\r\n"},
    {L"Czech", 1250,
     L"Praha je hlavní a současně největší město České republiky. Leží ve středu Čech na řece "
     L"Vltavě.\r\n"},
    {L"Greek", 1253,
     L"Η Αθήνα είναι η πρωτεύουσα και μεγαλύτερη πόλη της Ελλάδας, με καταγεγραμμένη ιστορία που "
     L"ξεπερνά τις τρεις χιλιάδες χρόνια.\r\n"},
    {L"English", 1252,
     L"Plain English text with only a “quoted” word — and a dash — holds few bytes above 0x7F, "
     L"so nearly all of the block reads alike in every page.\r\n"},
    {L"Japan", 932,
     L"東京は日本の首都であり、世界でも有数の大都市です。多くの企業の本社が集まっており、政治と経済の"
     L"中心となっています。\r\n"},
};

std::string Make(const TText& Text, size_t Bytes) {
  const std::string line = CharsetMap::WideStringToCodePage(Text.Line, Text.CodePage);
  std::string data;
  data.reserve(Bytes + line.size());
  while (data.size() < Bytes) data += line;
  data.resize(Bytes);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const double mb = argc > 1 ? std::atof(argv[1]) : 4.0;
  const size_t bytes = std::max<size_t>(kBlock, static_cast<size_t>(mb * 1024 * 1024) / kBlock * kBlock);
  CharsetMap::InitCharsetMap();
  try {
    // The first call builds the detector's tables; time the steady state.
    codepage::TStatisticalCodePageDetector detector;
    std::vector<codepage::TDetectedCodePage> candidates;
    detector.Detect("caf\xE9", 4, candidates);

    for (const TText& text : kTexts) {
      const std::string data = Make(text, bytes);
      const size_t blocks = data.size() / kBlock;
      const double dataMb = static_cast<double>(data.size()) / (1024.0 * 1024.0);

      size_t right = 0;
      auto start = std::chrono::steady_clock::now();
      for (size_t b = 0; b < blocks; ++b) {
        detector.Detect(data.data() + b * kBlock, kBlock, candidates);
        right += !candidates.empty() && candidates[0].CodePage == text.CodePage;
      }
      double seconds = bench::Seconds(start);
      std::printf("detector       %-8ls %5d: %8.1f MB/s, %6.3f ms per 8 KB block, %zu/%zu right\n",
                  text.Label, text.CodePage, dataMb / seconds, seconds * 1000.0 / static_cast<double>(blocks),
                  right, blocks);

      TStringList list;
      right = 0;
      start = std::chrono::steady_clock::now();
      for (size_t b = 0; b < blocks; ++b)
        right += CharsetMap::DetectCodePage(data.data() + b * kBlock, kBlock, list, 0) == text.CodePage;
      seconds = bench::Seconds(start);
      std::printf("DetectCodePage %-8ls %5d: %8.1f MB/s, %6.3f ms per 8 KB block, %zu/%zu right\n",
                  text.Label, text.CodePage, dataMb / seconds, seconds * 1000.0 / static_cast<double>(blocks),
                  right, blocks);
    }
  } catch (const std::exception& e) {
    std::printf("failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
