// The editor's own code-page detector on real-language samples, made by encoding UTF-16 text
// with the catalogue's own conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/CharsetMap.h"
#include "common/CodePageCatalog.h"
#include "common/CodePageDetect.h"
#include "platform/StringList.h"

namespace {

using codepage::TDetectedCodePage;
using codepage::TStatisticalCodePageDetector;

const wchar_t* const kRussian =
    L"Москва — столица России, крупнейший по численности населения город страны и самый большой "
    L"город Европы. Город расположен на реке Москве в центре Восточно-Европейской равнины. В городе "
    L"находятся высшие органы государственной власти, многие министерства и ведомства, а также "
    L"крупные университеты, театры и музеи. История Москвы насчитывает более восьми веков.";
const wchar_t* const kGreek =
    L"Η Αθήνα είναι η πρωτεύουσα και μεγαλύτερη πόλη της Ελλάδας. Είναι μία από τις αρχαιότερες "
    L"πόλεις του κόσμου, με καταγεγραμμένη ιστορία που ξεπερνά τις τρεις χιλιάδες χρόνια. Σήμερα "
    L"η πόλη είναι το οικονομικό, πολιτικό και πολιτιστικό κέντρο της χώρας, με πολλά μουσεία, τον "
    L"Άρειο Πάγο και αρχαία μνημεία.";
const wchar_t* const kCzech =
    L"Praha je hlavní a současně největší město České republiky. Leží ve středu Čech na řece "
    L"Vltavě. Historické centrum Prahy je zapsáno na seznamu světového dědictví UNESCO. Ve městě "
    L"žije přibližně jeden milion tři sta tisíc obyvatel a je zde mnoho univerzit, divadel, muzeí "
    L"a krásných kostelů, které každý rok navštíví miliony turistů.";
const wchar_t* const kJapanese =
    L"東京は日本の首都であり、世界でも有数の大都市です。多くの企業の本社が集まっており、政治と経済の"
    L"中心となっています。街には古い神社やお寺と、新しい高層ビルが並んでいます。電車や地下鉄がとても"
    L"便利なので、毎日たくさんの人が通勤や通学に利用しています。週末には公園や美術館に出かける家族も"
    L"多く、季節ごとのお祭りも楽しめます。";
const wchar_t* const kChineseSimplified =
    L"北京是中华人民共和国的首都，也是全国的政治、文化和国际交往中心。这座城市有着三千多年的建城史，"
    L"拥有许多著名的名胜古迹，例如故宫、长城和天坛。每年都有大量的国内外游客来到这里参观学习。我们的"
    L"生活和工作在这里发生了很大的变化。现在的北京不但是一个历史悠久的城市，而且是一个充满活力的现代化"
    L"大都市。";
const wchar_t* const kChineseTraditional =
    L"臺北是中華民國的首都，也是台灣的政治、經濟與文化中心。這座城市有許多著名的景點，例如故宮博物院"
    L"和台北一零一大樓。每年都有很多國內外的遊客來到這裡參觀。我們可以在夜市吃到各種好吃的小吃，感受"
    L"這個城市的熱情與活力。現在的臺北不但是一個歷史悠久的城市，而且是一個充滿活力的現代化大都市。";
const wchar_t* const kKorean =
    L"서울은 대한민국의 수도이며 가장 큰 도시이다. 한강을 중심으로 남북으로 나뉘어 있으며, 오랜 역사와 "
    L"현대적인 문화가 함께 어우러진 곳이다. 서울에는 많은 궁궐과 박물관이 있고, 매년 수많은 관광객이 "
    L"이곳을 방문한다. 사람들은 지하철과 버스를 이용하여 편리하게 이동할 수 있다.";
const wchar_t* const kFrench =
    L"Paris est la capitale de la France et la ville la plus peuplée du pays. Située au cœur du "
    L"Bassin parisien, sur une boucle de la Seine, elle est célèbre pour ses musées, ses théâtres et "
    L"ses cafés. Chaque année, des millions de visiteurs découvrent la tour Eiffel, la cathédrale "
    L"Notre-Dame et l’avenue des Champs-Élysées, où l’on peut flâner à loisir.";

std::string Encode(const wchar_t* Text, int CodePage) {
  return CharsetMap::WideStringToCodePage(Text, CodePage);
}

std::wstring Describe(const std::vector<TDetectedCodePage>& Candidates) {
  std::wstring s;
  for (const TDetectedCodePage& c : Candidates)
    s += std::to_wstring(c.CodePage) + L"(" + std::to_wstring(c.Confidence) + L") ";
  return s;
}

struct TSample {
  const char* Label;
  const wchar_t* Text;
  int CodePage;
};

TEST(CodePageDetect, OwnDetectorPicksTheCodePageOfRealText) {
  const TSample samples[] = {
      {"Russian 1251", kRussian, 1251},
      {"Russian KOI8-R", kRussian, 20866},
      {"Russian ISO-8859-5", kRussian, 28595},
      {"Greek 1253", kGreek, 1253},
      {"Greek ISO-8859-7", kGreek, 28597},
      {"Czech 1250", kCzech, 1250},
      {"Czech ISO-8859-2", kCzech, 28592},
      {"Japanese Shift-JIS", kJapanese, 932},
      {"Japanese EUC-JP", kJapanese, 51932},
      {"Chinese GBK", kChineseSimplified, 936},
      {"Chinese Big5", kChineseTraditional, 950},
      {"Korean EUC-KR", kKorean, 949},
      {"French 1252", kFrench, 1252},
      {"French ISO-8859-15", kFrench, 28605},
  };
  TStatisticalCodePageDetector detector;
  for (const TSample& sample : samples) {
    SCOPED_TRACE(sample.Label);
    const std::string bytes = Encode(sample.Text, sample.CodePage);
    ASSERT_GT(bytes.size(), 250u);
    std::vector<TDetectedCodePage> candidates;
    ASSERT_TRUE(detector.Detect(bytes.data(), bytes.size(), candidates));
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0].CodePage, sample.CodePage) << Describe(candidates);
    EXPECT_GT(candidates[0].Confidence, 0);
  }
}

TEST(CodePageDetect, ShortAndAsciiHeavyTexts) {
  const TSample samples[] = {
      {"one Russian line", L"Привет, как дела? Всё хорошо.", 1251},
      {"one KOI8-R line", L"Привет, как дела? Всё хорошо.", 20866},
      {"one Czech line", L"Příliš žluťoučký kůň úpěl ďábelské ódy.", 1250},
      {"one German line", L"Grüße aus München", 1252},
      {"one Korean line", L"안녕하세요, 세계. 오늘 날씨가 좋네요.", 949},
      {"source with Russian comments",
       L"int main() {\r\n  // Открываем файл и читаем данные\r\n  FILE* f = fopen(\"data.txt\", \"r\");\r\n"
       L"  if (!f) return 1; // ошибка\r\n  for (int i = 0; i < count; ++i) process(buffer[i]);\r\n"
       L"  fclose(f);\r\n  return 0;\r\n}\r\n",
       1251},
      // The only accent is è, which 1250 reads as č.
      {"Italian, one accent", L"OPTIND è impostato all'indice del primo argomento senza opzioni.", 1252},
      {"Spanish question marks", L"¿Tiene la contraseña en vigor? ¡Sí, claro!", 1252},
      {"French quotes", L"La machine « monet », dans le sous-domaine « example »", 1252},
      // Each ’ with the letter after it is a valid two-byte character of 949 and 932.
      {"French apostrophes only",
       L"Depuis la version 2.35, il est possible d’utiliser l’option -o de la ligne de commande", 1252},
      // Letters that 1252 has as well: the language decides.
      {"Romanian with ă only", L"Nu este o problemă dacă fişierul lipseşte, programul va continua.", 1250},
      {"Hungarian without ő and ű", L"Alapértelmezésben az rm nem töröl könyvtárakat.", 1250},
      {"Polish ą only in ISO-8859-2", L"Podstawą wyniku jest liczba pamięci użytej przez proces.", 28592},
      {"Russian in DOS", L"Ключевым отличием RTC от системных часов является то, что он работает.", 866},
      {"Vietnamese", L"Hãy tham khảo tài liệu hướng dẫn của shell để tìm chi tiết.", 1258},
      // A translated heading over text left in English: the heading's page.
      {"Russian heading, English text",
       L"Семантика setns(2) и unshare(2) Calls to setns(2) that specify a PID namespace file descriptor "
       L"and calls to unshare(2) with the CLONE_NEWPID flag cause children subsequently created by the "
       L"caller to be placed in a different PID namespace from the caller.",
       1251},
  };
  TStatisticalCodePageDetector detector;
  for (const TSample& sample : samples) {
    SCOPED_TRACE(sample.Label);
    const std::string bytes = Encode(sample.Text, sample.CodePage);
    std::vector<TDetectedCodePage> candidates;
    ASSERT_TRUE(detector.Detect(bytes.data(), bytes.size(), candidates));
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0].CodePage, sample.CodePage) << Describe(candidates);
  }
}

// The bytes as the system reads them in a code page; empty when it cannot.
std::wstring Decode(const std::string& Bytes, int CodePage) {
  std::wstring text(Bytes.size(), L'\0');
  const int n = MultiByteToWideChar(static_cast<UINT>(CodePage), 0, Bytes.data(),
                                    static_cast<int>(Bytes.size()), text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// Real translated text of about 200 bytes, one sample a line, converted into each code page by
// iconv (tests/fixtures/codepage-detect/README.md names the sources; none of them is among the
// texts the detector's language models were learnt from). A page that reads a sample as exactly
// the same characters is as right as the page it was written in.
TEST(CodePageDetect, RealShortTextsOfEachCodePage) {
  const struct {
    const wchar_t* File;
    int CodePage;
  } files[] = {
      {L"cp1250.txt", 1250},   {L"cp1251.txt", 1251}, {L"cp1252.txt", 1252},   {L"cp1253.txt", 1253},
      {L"cp1254.txt", 1254},   {L"cp1257.txt", 1257}, {L"cp866.txt", 866},     {L"cp20866.txt", 20866},
      {L"cp28592.txt", 28592}, {L"cp1258.txt", 1258},
  };
  TStatisticalCodePageDetector detector;
  for (const auto& file : files) {
    const std::string content =
        testsupport::ReadBytes(testsupport::FixturePath(L"codepage-detect\\") + file.File);
    ASSERT_NE(content, "<missing>") << file.CodePage;
    int samples = 0;
    for (size_t start = 0, end; start < content.size(); start = end + 1) {
      end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      const std::string sample = content.substr(start, end - start);
      if (sample.empty()) continue;
      ++samples;
      SCOPED_TRACE(testing::Message() << file.CodePage << " sample " << samples);
      EXPECT_GE(sample.size(), 120u);
      EXPECT_LE(sample.size(), 240u);
      std::vector<TDetectedCodePage> candidates;
      ASSERT_TRUE(detector.Detect(sample.data(), sample.size(), candidates));
      ASSERT_FALSE(candidates.empty());
      const int found = candidates[0].CodePage;
      if (found != file.CodePage) {
        EXPECT_EQ(Decode(sample, found), Decode(sample, file.CodePage))
            << found << ": " << Describe(candidates);
      }
    }
    EXPECT_GE(samples, 3) << file.CodePage;
  }
}

TEST(CodePageDetect, EveryAnswerHasANameInTheCatalogue) {
  // Also where the system's list of code pages lacks the page (Wine's lacks most): a detected
  // page must be shown and chosen by its name, never as "Auto-Detect".
  codepage::TCodePageCatalog fixedOnly(codepage::FixedCharsetTable(), 0, 5, false);
  fixedOnly.Init();
  for (const int cp : TStatisticalCodePageDetector::CodePages()) {
    SCOPED_TRACE(cp);
    EXPECT_NE(CharsetMap::CodePageToCharsetName(cp), L"Auto-Detect");
    EXPECT_NE(fixedOnly.CodePageToName(cp, L"?"), L"?");
  }
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(866), L"Cyrillic (DOS)");
}

TEST(CodePageDetect, TextThatReadsAlikeGoesToTheAnsiCodePage) {
  // Typographic quotes and dashes sit at the same bytes in every Windows page: the system's
  // ANSI code page (1252 in the tests) wins the tie.
  const std::string bytes = Encode(L"It’s a “quick” test — nothing more… just quotes and dashes here.", 1252);
  TStatisticalCodePageDetector detector;
  std::vector<TDetectedCodePage> candidates;
  ASSERT_TRUE(detector.Detect(bytes.data(), bytes.size(), candidates));
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates[0].CodePage, 1252) << Describe(candidates);
}

TEST(CodePageDetect, KoreanSampleIsPlainEucKr) {
  // The Korean sample must exercise EUC-KR proper: every byte of a two-byte character is in
  // A1..FE, none of the extension forms of code page 949.
  const std::string bytes = Encode(kKorean, 949);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      EXPECT_GE(b, 0xA1) << "at " << i;
    }
  }
}

TEST(CodePageDetect, Utf8AsciiAndEscapes) {
  TStatisticalCodePageDetector detector;
  std::vector<TDetectedCodePage> candidates;

  const std::string utf8 = Encode(kRussian, 65001) + Encode(kFrench, 65001);
  ASSERT_TRUE(detector.Detect(utf8.data(), utf8.size(), candidates));
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates[0].CodePage, 65001);

  // Cut in the middle of a sequence, as the 8 KB limit may do: still UTF-8.
  const std::string cut = utf8.substr(0, utf8.size() - 1);
  ASSERT_TRUE(detector.Detect(cut.data(), cut.size(), candidates));
  EXPECT_EQ(candidates.at(0).CodePage, 65001);

  const std::string ascii = "Plain ASCII text, nothing above 0x7F.\r\n";
  ASSERT_TRUE(detector.Detect(ascii.data(), ascii.size(), candidates));
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].CodePage, 20127);

  const std::string jis = Encode(kJapanese, 50220);
  ASSERT_TRUE(detector.Detect(jis.data(), jis.size(), candidates));
  EXPECT_EQ(candidates.at(0).CodePage, 50220);
}

TEST(CodePageDetect, BinaryDataGivesNoAnswer) {
  // Pseudo-random bytes, as in an executable or an archive: no page reads them as text.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  TStatisticalCodePageDetector detector;
  std::vector<TDetectedCodePage> candidates;
  ASSERT_TRUE(detector.Detect(noise.data(), noise.size(), candidates));
  EXPECT_TRUE(candidates.empty()) << Describe(candidates);
}

TEST(CodePageDetect, DetectCodePageFallsBackToTheOwnDetector) {
  // MLang's DetectInputCodepage is not available everywhere; the own detector answers then.
  const std::string bytes = Encode(kRussian, 20866);
  TStringList list;
  EXPECT_EQ(CharsetMap::DetectCodePage(bytes, list, 1252), 20866);
  ASSERT_GT(list.GetCount(), 0);
  EXPECT_EQ(list.Get(0).rfind(CharsetMap::CodePageToCharsetName(20866) + L"|", 0), 0u) << list.Get(0);
}

}  // namespace

namespace {

std::string JapaneseFixture(const wchar_t* File) {
  return testsupport::ReadBytes(testsupport::FixturePath(L"codepage-detect\\") + File);
}

std::string Narrow(const wchar_t* Text) {
  return std::string(Text, Text + std::wcslen(Text));
}

const struct {
  const wchar_t* File;
  int CodePage;
} kJapaneseFiles[] = {
    {L"ja-man-sjis.txt", 932},  {L"ja-man-eucjp.txt", 51932},  {L"ja-man-jis.txt", 50220},
    {L"ja-html-sjis.txt", 932}, {L"ja-html-eucjp.txt", 51932}, {L"ja-html-jis.txt", 50220},
};

// Japanese among mostly-ASCII markup (a roff manual page, an HTML page), written for these
// tests and encoded by Python's codecs (tests/fixtures/codepage-detect/make-japanese.py).
TEST(CodePageDetect, JapaneseAmongAsciiMarkup) {
  TStatisticalCodePageDetector detector;
  for (const auto& file : kJapaneseFiles) {
    SCOPED_TRACE(Narrow(file.File));
    const std::string content = JapaneseFixture(file.File);
    ASSERT_NE(content, "<missing>");
    std::vector<TDetectedCodePage> candidates;
    ASSERT_TRUE(detector.Detect(content.data(), content.size(), candidates));
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0].CodePage, file.CodePage) << Describe(candidates);
  }
}

// ASCII lines ahead of the first line that holds anything else: a long licence comment, a
// style sheet in the head of a page.
std::string AsciiHead(size_t Bytes) {
  std::string head;
  while (head.size() < Bytes)
    head += ".\\\" Permission is granted to copy, distribute and modify this manual page under the\n";
  return head;
}

TEST(CodePageDetect, JapaneseAfterALongAsciiHeadIsFound) {
  // The line store hands over the first block of the file, much more than the first 8 KB; the
  // Japanese lines below an ASCII head of that size are the evidence and decide.
  for (const auto& file : kJapaneseFiles) {
    for (const size_t head : {size_t(9000), size_t(40000)}) {
      SCOPED_TRACE(testing::Message() << Narrow(file.File) << " after " << head << " bytes");
      const std::string content = AsciiHead(head) + JapaneseFixture(file.File);
      TStringList list;
      EXPECT_EQ(CharsetMap::DetectCodePage(content, list, 1252), file.CodePage)
          << (list.GetCount() ? list.Get(0) : std::wstring());
    }
  }
}

TEST(CodePageDetect, WesternTextWithAFewAccentsAmongMarkupStays1252) {
  const wchar_t* const samples[] = {
      L"<html><head><title>Notes de version</title></head>\n<body><h1>Notes de version 2.4</h1>\n"
      L"<p>Cette version corrige plusieurs probl\u00E8mes signal\u00E9s par les utilisateurs.</p>\n"
      L"<ul><li><code>--exclude</code> accepte d\u00E9sormais plusieurs motifs.</li>\n"
      L"<li>The <code>-d</code> option now works with symbolic links.</li></ul></body></html>\n",
      L"# Configuration\n[server]\nhost = example.org\nport = 8080\n; Z\u00FCrich office\ntimeout = 30\n"
      L"user = \"Jos\u00E9\"\n",
      L".TH TREEWALK 1\n.SH NAME\ntreewalk \\- walk a directory tree\n.SH AUTHOR\nWritten by Fran\u00E7ois "
      L"M\u00FCller and Se\u00F1or Garc\u00EDa.\n",
  };
  TStatisticalCodePageDetector detector;
  for (const wchar_t* text : samples) {
    for (const size_t head : {size_t(0), size_t(9000)}) {
      SCOPED_TRACE(testing::Message() << "after " << head << " bytes: " << Narrow(text).substr(0, 40));
      const std::string bytes = AsciiHead(head) + Encode(text, 1252);
      TStringList list;
      EXPECT_EQ(CharsetMap::DetectCodePage(bytes, list, 1252), 1252) << list.Get(0);
      std::vector<TDetectedCodePage> candidates;
      ASSERT_TRUE(detector.Detect(bytes.data(), bytes.size(), candidates));
      for (const TDetectedCodePage& c : candidates) {
        EXPECT_NE(c.CodePage, 932);
        EXPECT_NE(c.CodePage, 51932);
        EXPECT_NE(c.CodePage, 50220);
      }
    }
  }
}

}  // namespace
