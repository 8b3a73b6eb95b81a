// Code-page detection: MLang's detector and the editor's own statistical one.
//
// The own detector judges each candidate code page by the text it decodes to. Single-byte
// pages map every byte to one character, so each (code page, language) pair is reduced to a
// 256-entry table of byte classes built once from MultiByteToWideChar; scoring a sample is then
// a walk over its high bytes with a look at their neighbours. Multi-byte pages are walked by
// their own lead/trail rules (invalid sequences cost heavily), the valid sequences are decoded
// in one call and the characters scored by class (kana, hangul, ideographs) and by short lists
// of each language's most frequent characters. Scores are in tenths of a point per high byte,
// so samples of any length compare alike.
#include "common/CodePageDetect.h"
#include "common/CodePageDetect.Internal.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include <mlang.h>
#include "platform/Win.h"

namespace codepage {

bool TMLangCodePageDetector::Detect(const char* Data, size_t Len,
                                    std::vector<TDetectedCodePage>& Candidates) {
  Candidates.clear();
  if (!FMultiLang || !Data || Len == 0) return false;
  INT srcLen = static_cast<INT>(std::min<size_t>(Len, 0x7FFFFFFF));
  DetectEncodingInfo info[8] = {};
  INT count = 8;
  if (FMultiLang->DetectInputCodepage(0, 0, const_cast<CHAR*>(Data), &srcLen, info, &count) != S_OK)
    return false;
  for (INT i = 0; i < count && i < 8; ++i)
    Candidates.push_back({static_cast<int>(info[i].nCodePage), info[i].nDocPercent, info[i].nConfidence});
  return true;
}

bool LooksLikeUtf8(const unsigned char* Data, size_t Len) {
  size_t multi = 0;
  size_t i = 0;
  while (i < Len) {
    const unsigned char b = Data[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t need;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;  // no overlong forms
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (size_t k = 1; k <= need; ++k) {
      if (i + k >= Len) return multi > 0 || k > 1;  // cut off at the end of the sample
      const unsigned char c = Data[i + k];
      const unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (c < l || c > h) return false;
    }
    ++multi;
    i += need + 1;
  }
  return multi > 0;
}

namespace detail {

bool IsTypographic(wchar_t c) {
  static const wchar_t kTypo[] =
      L"\u00A0\u00AB\u00BB\u2018\u2019\u201A\u201B\u201C\u201D\u201E\u2013\u2014\u2015"
      L"\u2026\u2022\u20AC\u00A9\u00AE\u00B0\u00B1\u00A7\u2122\u00B7\u00BF"
      L"\u00A1\u2020\u2039\u203A\u00AD\u00A3\u00A5\u00A2\u00D7\u02BC\u20AA";
  return c != 0 && std::wcschr(kTypo, c) != nullptr;
}

}  // namespace detail

namespace {

// ---- Language profiles ---------------------------------------------------------------------------

using TScript = TModelScript;
constexpr TScript scLatin = TScript::msLatin, scGreek = TScript::msGreek, scCyrillic = TScript::msCyrillic,
                  scHebrew = TScript::msHebrew, scArabic = TScript::msArabic, scThai = TScript::msThai;

// Letters (and marks) of a language beyond ASCII, lower case, the most frequent first.
struct TAlphabet {
  TScript Script;
  const wchar_t* Letters;
};

const TAlphabet kFrench{scLatin, L"éèàêçôîâûùëïüœÿæ"};
const TAlphabet kGerman{scLatin, L"üäöß"};
const TAlphabet kSpanish{scLatin, L"óáíéñúü"};
const TAlphabet kPortuguese{scLatin, L"ãçéáóíêõâúàôü"};
const TAlphabet kItalian{scLatin, L"àèùòéìóí"};
const TAlphabet kSwedish{scLatin, L"äåöé"};
const TAlphabet kDanish{scLatin, L"øåæé"};
const TAlphabet kIcelandic{scLatin, L"áðíóúýþæöé"};
const TAlphabet kCzech{scLatin, L"íáéěýčřžšůúňťďó"};
const TAlphabet kSlovak{scLatin, L"áíéýčžšľúôňťďäóĺŕ"};
const TAlphabet kPolish{scLatin, L"ółęąśżćńź"};
const TAlphabet kHungarian{scLatin, L"éáőöüóíűú"};
const TAlphabet kRomanian{scLatin, L"ăţşîâ"};
const TAlphabet kCroatian{scLatin, L"čšžćđ"};
const TAlphabet kTurkish{scLatin, L"ışğüçöİâ"};
const TAlphabet kLithuanian{scLatin, L"ėąšųįūčžę"};
const TAlphabet kLatvian{scLatin, L"āīēšūņļķčģž"};
const TAlphabet kEstonian{scLatin, L"äõüöšž"};
const TAlphabet kVietnamese{scLatin, L"\u0301\u0300ư\u0323\u0309ơêđâôă\u0303àáéíóúèùò"};
const TAlphabet kRussian{scCyrillic, L"оеаинтсрвлкмдпуяызьбгчйхжшюцщэфъё"};
const TAlphabet kUkrainian{scCyrillic, L"оанівритеклудмпзяьгбчйхжцшюїєщфґ"};
const TAlphabet kBulgarian{scCyrillic, L"аоеинтрсвлкдпмзяугбъчжйхцшщфюь"};
const TAlphabet kGreek{scGreek, L"αοιετσνηυρπκςμλόίάέγδήύθωχφώβξζψϊΐϋΰ"};
const TAlphabet kHebrew{scHebrew,
                        L"יוהלארמבתשנםעדכחקפסזגטצןףךץ"
                        L"\u05B0\u05B4\u05B7\u05B8\u05B6\u05B5\u05B9\u05BC\u05BB\u05B2\u05C1\u05C2"};
const TAlphabet kArabic{scArabic,
                        L"اليمونهربتعدةفكسقحجشطصىخأزثضذغإظءئؤآ"
                        L"\u064E\u0650\u064F\u0652\u0651\u064B\u064D\u064C"};
const TAlphabet kThai{scThai, L"านรอกเมง่ยดวทสัตี้ิลบคขหะปไใแจพชูโุ็ึืถผศภษญฉธฐณฝฟซฮำๆฯ์๊๋ฤฆฌฑฒฎฏ"};

const TAlphabet* const kWestern[] = {&kFrench,  &kGerman,  &kSpanish, &kPortuguese,
                                     &kItalian, &kSwedish, &kDanish,  &kIcelandic};
const TAlphabet* const kCentral[] = {&kCzech, &kSlovak, &kPolish, &kHungarian, &kRomanian, &kCroatian};
const TAlphabet* const kCyrillic[] = {&kRussian, &kUkrainian, &kBulgarian};
const TAlphabet* const kRussianOnly[] = {&kRussian};
const TAlphabet* const kGreekOnly[] = {&kGreek};
const TAlphabet* const kTurkishOnly[] = {&kTurkish};
const TAlphabet* const kBaltic[] = {&kLithuanian, &kLatvian, &kEstonian};
const TAlphabet* const kHebrewOnly[] = {&kHebrew};
const TAlphabet* const kArabicOnly[] = {&kArabic};
const TAlphabet* const kVietnameseOnly[] = {&kVietnamese};
const TAlphabet* const kThaiOnly[] = {&kThai};

struct TSingleByteCandidate {
  int CodePage;
  std::span<const TAlphabet* const> Alphabets;
};

// In the order that settles equal scores: Windows pages before their ISO twins (which agree
// with them on most letters), KOI8-R after the Windows Cyrillic page.
const TSingleByteCandidate kSingleByte[] = {
    {1252, kWestern},        {1250, kCentral},     {1251, kCyrillic},     {1253, kGreekOnly},
    {1254, kTurkishOnly},    {1257, kBaltic},      {1255, kHebrewOnly},   {1256, kArabicOnly},
    {1258, kVietnameseOnly}, {874, kThaiOnly},     {20866, kRussianOnly}, {28605, kWestern},
    {28592, kCentral},       {28595, kCyrillic},   {28597, kGreekOnly},   {28599, kTurkishOnly},
    {28594, kBaltic},        {28598, kHebrewOnly}, {28596, kArabicOnly},  {866, kCyrillic},
    {437, kWestern},         {850, kWestern},      {852, kCentral},       {855, kCyrillic},
    {857, kTurkishOnly},     {862, kHebrewOnly},
};

// The most frequent characters of running text in each of the East Asian languages.
const wchar_t kJapaneseTop[] =
    L"日一国会人年大十二本中長出三同時政事自行社見月分議後前民生連五発間対上部東者党地合市業内相方四定今回新"
    L"場金員九入選立開手米力学問高代明実円関決子動京全目表戦経通外最言氏現理調体化田当八六約主題下首意法不来"
    L"作性的要用制治度務強気小七成期公持野協取都和統以機平総加山思家話世受区領多県続進正安設保改数記院女初北"
    L"午指権心界支第産結百派点教報済書府活原先共得解名交資予川向際査勝面委告軍文反元重近千考判認画海参売利組"
    L"知案道信策集在件団別物側任引使求所次水半品昨論計死官増係感特情投示変打男基私各始島直両朝革価式確村提運"
    L"終挙果西勢減台広容必応演電歳住争談能無再位置企真流格有疑口過局少放税検町常校料私";
const wchar_t kChineseSimplifiedTop[] =
    L"的一是不了在人有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下自之年过发后作里用"
    L"道行所然家种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前开但因只从想实日军"
    L"者意无力它与长把机十民第公此已工使情明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政美相见"
    L"被利什二等产或新己制身果加西斯月话合回特代内信表化老给世位次度门任常先海通教儿原东声提立及比员解水名真"
    L"论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太量再感建务做接必场件计管期市直"
    L"德资命山金指克许统区保至队形社便空决治展马科司五基眼书非则听白却界达光放强即像难且权思王象完设式色路记"
    L"南品住告类求据程北边死张该交规万取拉格望觉术领共确传师观清今切院让识候带导争运笑飞风步改收根干造言联持"
    L"组每济车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调深商算质团集百需";
const wchar_t kChineseTraditionalTop[] =
    L"的一是不了在人有我他這個們中來上大為和國地到以說時要就出會可也你對生能而子那得於著下自之年過發後作裡用"
    L"道行所然家種事成方多經麼去法學如都同現當沒動面起看定天分還進好小部其些主樣理心她本前開但因只從想實日軍"
    L"者意無力它與長把機十民第公此已工使情明性知全三又關點正業外將兩高間由問很最重並物手應戰向頭文體政美相見"
    L"被利什二等產或新己制身果加西斯月話合回特代內信表化老給世位次度門任常先海通教兒原東聲提立及比員解水名真"
    L"論處走義各入幾口認條平系氣題活爾更別打女變四神總何電數安少報才結反受目太量再感建務做接必場件計管期市直"
    L"德資命山金指克許統區保至隊形社便空決治展馬科司五基眼書非則聽白卻界達光放強即像難且權思王象完設式色路記"
    L"南品住告類求據程北邊死張該交規萬取拉格望覺術領共確傳師觀清今切院讓識候帶導爭運笑飛風步改收根乾造言聯持"
    L"組每濟車親極林服快辦議往元英士證近失轉夫令準布始怎呢存未遠叫台單影具羅字愛擊流備兵連調深商算質團集百需";
const wchar_t kKoreanTop[] =
    L"이다는의에하고을가지서기사로한리으어도나자일시대니게인정부수그적과들해아주것상라를"
    L"장보전위우제성년원소구방람면국동요경마여회연말없신관계속중진분화세발업공또문개물실"
    L"학비당미선저되내모조생통결간러무두김교행했습던된었할만까며려운용산음영명호종식금단"
    L"히받입강반";

// ---- Character classes ----------------------------------------------------------------------------

bool IsBadChar(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD || c == 0xFFFF;
}

// Typographic characters that stand inside words: apostrophes, soft hyphen, middle dot.
bool FitsInsideWord(wchar_t c) {
  return c == 0x2019 || c == 0x00AD || c == 0x00B7 || c == 0x02BC;
}

// ---- Single-byte tables ---------------------------------------------------------------------------

enum : uint8_t { fAsciiLetter = 1, fHighLetter = 2, fUpper = 4, fLower = 8, fMark = 16, fLead = 32 };
enum TKind : uint8_t { kkAscii, kkProfile, kkForeign, kkTypo, kkSymbol, kkBad };

struct TByteClass {
  int16_t Score = 0;
  uint8_t Flags = 0;
  uint8_t Kind = kkAscii;
};

struct TByteTable {
  TByteClass Bytes[256];
  bool Latin = true;
};

int RankWeight(size_t Rank) {
  return std::max(10, 40 - 2 * static_cast<int>(Rank));
}

TByteTable BuildTable(const wchar_t (&Decoded)[256], const WORD (&Types)[256], const wchar_t (&Lower)[256],
                      const TAlphabet& Alphabet) {
  TByteTable t;
  t.Latin = Alphabet.Script == scLatin;
  for (int b = 0; b < 0x80; ++b) {
    TByteClass& k = t.Bytes[b];
    if (b >= 'A' && b <= 'Z') k.Flags = fAsciiLetter | fUpper;
    if (b >= 'a' && b <= 'z') k.Flags = fAsciiLetter | fLower;
  }
  for (int b = 0x80; b < 0x100; ++b) {
    TByteClass& k = t.Bytes[b];
    const wchar_t c = Decoded[b];
    const wchar_t lc = Lower[b];
    const bool mark = c >= 0x0300 && (Types[b] & C1_ALPHA) == 0 && c != 0x00B7 &&
                      ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) ||
                       (c >= 0x064B && c <= 0x0652) || (c >= 0x0E31 && c <= 0x0E4E));
    const bool letter = (Types[b] & C1_ALPHA) != 0 && c != 0x00AA && c != 0x00BA && c != 0x00B5;
    const wchar_t* hit = nullptr;
    if (letter || mark) {
      hit = std::wcschr(Alphabet.Letters, c);
      if (!hit && lc != c) hit = std::wcschr(Alphabet.Letters, lc);
    }
    if (IsBadChar(c)) {
      k.Kind = kkBad;
      k.Score = -100;
    } else if (hit) {
      k.Kind = kkProfile;
      k.Score = static_cast<int16_t>(RankWeight(static_cast<size_t>(hit - Alphabet.Letters)));
      k.Flags = mark ? fMark : fHighLetter;
    } else if (mark) {
      k.Kind = kkBad;
      k.Score = -30;
      k.Flags = fMark;
    } else if (letter) {
      k.Kind = kkForeign;
      k.Score = detail::ScriptOf(c) == Alphabet.Script ? -20 : -50;
      k.Flags = fHighLetter;
    } else if (detail::IsTypographic(c)) {
      k.Kind = FitsInsideWord(c) ? kkAscii : kkTypo;  // kkAscii: no word-context rule applies
      k.Score = 5;
    } else {
      k.Kind = kkSymbol;
      k.Score = -10;
    }
    if (c >= 0x0E40 && c <= 0x0E44) k.Flags |= fLead;  // Thai vowels written before their consonant
    if (letter && lc != c) k.Flags |= fUpper;
    if (letter && (Types[b] & C1_LOWER)) k.Flags |= fLower;
  }
  return t;
}

struct TSingleByteTables {
  int CodePage = 0;
  std::vector<TByteTable> Tables;  // one per alphabet of the code page
};

// Built once per process: decoding 256 bytes per page and classifying them is the whole cost.
const std::vector<TSingleByteTables>& SingleByteTables() {
  static const std::vector<TSingleByteTables> tables = [] {
    std::vector<TSingleByteTables> all;
    for (const TSingleByteCandidate& cand : kSingleByte) {
      char bytes[256];
      for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
      wchar_t decoded[256] = {};
      if (MultiByteToWideChar(static_cast<UINT>(cand.CodePage), 0, bytes, 256, decoded, 256) != 256)
        continue;  // a page this system cannot decode is no candidate
      WORD types[256] = {};
      GetStringTypeW(CT_CTYPE1, decoded, 256, types);
      wchar_t lower[256];
      std::memcpy(lower, decoded, sizeof(lower));
      CharLowerBuffW(lower, 256);
      TSingleByteTables entry;
      entry.CodePage = cand.CodePage;
      for (const TAlphabet* alphabet : cand.Alphabets)
        entry.Tables.push_back(BuildTable(decoded, types, lower, *alphabet));
      all.push_back(std::move(entry));
    }
    return all;
  }();
  return tables;
}

// Total score under one (code page, language) table of the high bytes listed in High.
long long ScoreSingleByte(const TByteTable& t, const unsigned char* d, size_t len,
                          std::span<const uint32_t> High) {
  long long total = 0;
  for (const uint32_t i : High) {
    const TByteClass& k = t.Bytes[d[i]];
    const TByteClass* p = i > 0 ? &t.Bytes[d[i - 1]] : nullptr;
    const TByteClass* n = i + 1 < len ? &t.Bytes[d[i + 1]] : nullptr;
    const uint8_t pf = p ? p->Flags : 0, nf = n ? n->Flags : 0;
    const uint8_t wordish = fAsciiLetter | fHighLetter | fMark;
    int s = k.Score;
    switch (k.Kind) {
      case kkProfile:
        if (k.Flags & fMark) {
          // A mark sits on a letter, at most on one other mark; never on a Thai leading vowel.
          const uint8_t base = fHighLetter | fAsciiLetter;
          const bool onLetter = (pf & base) && !(pf & fLead);
          const bool onMark = (pf & fMark) && i >= 2 && (t.Bytes[d[i - 2]].Flags & base);
          if (!onLetter && !onMark) {
            total -= 40;
            continue;
          }
        }
        if ((k.Flags & fLead) && (!(nf & fHighLetter) || (nf & fLead))) {
          total -= 40;  // a leading vowel needs a consonant after it
          continue;
        }
        if (!t.Latin) {
          // Letters of another script glued to ASCII letters: no language writes words so.
          if ((pf & fAsciiLetter) || (nf & fAsciiLetter)) s = -60;
        } else if ((pf & fHighLetter) && (nf & fHighLetter) && !(k.Flags & fMark)) {
          s -= 25;  // long runs of accented letters are rare in Latin-script languages
        }
        [[fallthrough]];
      case kkForeign:
        if (k.Flags & fUpper) {
          if (pf & fLower)
            s -= 30;  // a capital inside a word
          else if (pf & fUpper)
            s -= 10;  // capitals throughout
        }
        break;
      case kkTypo:
        if ((pf & wordish) && (nf & wordish)) s = -30;
        break;
      case kkSymbol:
        if ((pf & wordish) && (nf & wordish))
          s = -40;
        else if ((pf & wordish) || (nf & wordish))
          s = -25;  // glued to a word
        break;
      case kkBad:
        if ((k.Flags & fMark) && (pf & wordish)) s = -10;  // a mark after a letter of another language
        break;
      default:
        break;
    }
    total += s;
  }
  return total;
}

// ---- Multi-byte pages -------------------------------------------------------------------------

enum TCjkForm { cfShiftJis, cfEucJp, cfGbk, cfBig5, cfUhc };
enum TCjkLanguage { clJapanese, clChineseSimplified, clChineseTraditional, clKorean };

struct TMultiByteCandidate {
  int CodePage;        // reported
  int DecodeCodePage;  // the system table that reads it
  TCjkForm Form;
  TCjkLanguage Language;
};

const TMultiByteCandidate kMultiByte[] = {
    {932, 932, cfShiftJis, clJapanese},
    {51932, 20932, cfEucJp, clJapanese},
    {936, 936, cfGbk, clChineseSimplified},
    {950, 950, cfBig5, clChineseTraditional},
    {949, 949, cfUhc, clKorean},
};

bool InRange(unsigned char b, unsigned lo, unsigned hi) {
  return b >= lo && b <= hi;
}

bool IsAsciiLetter(unsigned char b) {
  return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

// Splits the bytes into the form's sequences: the valid multi-byte ones are copied to Clean
// (ASCII is left out; it reads alike everywhere), the invalid ones counted. A sequence cut off
// by the end of the sample is neither. Glued counts the two-byte characters that stand between
// two ASCII letters: East Asian text never sets one character inside a Latin word, while a
// Latin word with an accent or an apostrophe (d’utiliser) looks just so to these pages.
void WalkMultiByte(TCjkForm form, const unsigned char* d, size_t len, std::string& clean, size_t& invalid,
                   size_t& glued) {
  clean.clear();
  invalid = 0;
  glued = 0;
  size_t i = 0;
  auto pair = [&](bool trailOk) {
    if (i + 1 >= len) {
      i = len;
      return;
    }
    if (trailOk) {
      clean.push_back(static_cast<char>(d[i]));
      clean.push_back(static_cast<char>(d[i + 1]));
      if (i > 0 && i + 2 < len && IsAsciiLetter(d[i - 1]) && IsAsciiLetter(d[i + 2])) ++glued;
      i += 2;
    } else {
      ++invalid;
      ++i;
    }
  };
  while (i < len) {
    const unsigned char b = d[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    const unsigned char t = i + 1 < len ? d[i + 1] : 0;
    switch (form) {
      case cfShiftJis:
        if (InRange(b, 0xA1, 0xDF)) {
          clean.push_back(static_cast<char>(b));
          ++i;
        } else if (InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC)) {
          pair(InRange(t, 0x40, 0x7E) || InRange(t, 0x80, 0xFC));
        } else {
          ++invalid;
          ++i;
        }
        break;
      case cfEucJp:
        if (b == 0x8F) {  // JIS X 0212: three bytes, read as one ordinary ideograph
          if (i + 2 >= len) {
            i = len;
          } else if (InRange(t, 0xA1, 0xFE) && InRange(d[i + 2], 0xA1, 0xFE)) {
            clean.append("\xB0\xA1");  // stands in for an ordinary kanji
            i += 3;
          } else {
            ++invalid;
            ++i;
          }
        } else if (b == 0x8E) {
          pair(InRange(t, 0xA1, 0xDF));
        } else if (InRange(b, 0xA1, 0xFE)) {
          pair(InRange(t, 0xA1, 0xFE));
        } else {
          ++invalid;
          ++i;
        }
        break;
      case cfGbk:
        if (b == 0x80) {  // the euro sign of code page 936
          clean.push_back(static_cast<char>(b));
          ++i;
        } else if (InRange(b, 0x81, 0xFE)) {
          pair(InRange(t, 0x40, 0x7E) || InRange(t, 0x80, 0xFE));
        } else {
          ++invalid;
          ++i;
        }
        break;
      case cfBig5:
        if (InRange(b, 0x81, 0xFE))
          pair(InRange(t, 0x40, 0x7E) || InRange(t, 0xA1, 0xFE));
        else {
          ++invalid;
          ++i;
        }
        break;
      case cfUhc:
        if (InRange(b, 0x81, 0xFE))
          pair(InRange(t, 0x41, 0x5A) || InRange(t, 0x61, 0x7A) || InRange(t, 0x81, 0xFE));
        else {
          ++invalid;
          ++i;
        }
        break;
    }
  }
}

// The language's frequent characters, sorted for binary search; built once.
std::vector<wchar_t> SortedChars(const wchar_t* s) {
  std::vector<wchar_t> v(s, s + std::wcslen(s));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The language's frequent characters, sorted for binary search; built once.
const std::vector<wchar_t>& TopChars(TCjkLanguage language) {
  static const std::array<std::vector<wchar_t>, 4> lists = {
      SortedChars(kJapaneseTop), SortedChars(kChineseSimplifiedTop), SortedChars(kChineseTraditionalTop),
      SortedChars(kKoreanTop)};
  return lists[language];
}

// Scores per character; a character covers two bytes, so its weights are about twice those of
// a letter of a single-byte page.
int CjkCharScore(wchar_t c, TCjkLanguage language) {
  const bool japanese = language == clJapanese, korean = language == clKorean;
  if (IsBadChar(c)) return -100;
  if (c >= 0x3041 && c <= 0x309F) return japanese ? 60 : -60;   // hiragana
  if (c >= 0x30A0 && c <= 0x30FF) return japanese ? 40 : -60;   // katakana
  if (c >= 0xFF61 && c <= 0xFF9F) return japanese ? -10 : -40;  // half-width katakana
  if (c >= 0xAC00 && c <= 0xD7A3) {                             // hangul syllables
    if (!korean) return -60;
    const auto& top = TopChars(language);
    return std::binary_search(top.begin(), top.end(), c) ? 60 : 30;
  }
  if (c >= 0x3130 && c <= 0x318F) return korean ? -10 : -40;  // hangul letters standing alone
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)) {
    if (korean) return -10;
    const auto& top = TopChars(language);
    if (std::binary_search(top.begin(), top.end(), c)) return japanese ? 50 : 60;
    return 6;
  }
  if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFEF))
    return 10;  // CJK punctuation and full-width forms
  return -20;
}

long long ScoreMultiByte(const TMultiByteCandidate& cand, const unsigned char* d, size_t len) {
  std::string clean;
  size_t invalid = 0, glued = 0;
  WalkMultiByte(cand.Form, d, len, clean, invalid, glued);
  long long total = -100LL * static_cast<long long>(invalid) - 100LL * static_cast<long long>(glued);
  if (clean.empty()) return total;
  std::wstring text(clean.size(), L'\0');
  const int n =
      MultiByteToWideChar(static_cast<UINT>(cand.DecodeCodePage), 0, clean.data(),
                          static_cast<int>(clean.size()), text.data(), static_cast<int>(text.size()));
  if (n <= 0) return LLONG_MIN / 4;  // the system cannot read this page at all
  for (int i = 0; i < n; ++i) total += CjkCharScore(text[static_cast<size_t>(i)], cand.Language);
  return total;
}

bool HasIso2022JpEscape(const unsigned char* d, size_t len) {
  for (size_t i = 0; i + 2 < len; ++i) {
    if (d[i] != 0x1B) continue;
    const unsigned char a = d[i + 1], b = d[i + 2];
    if ((a == '$' && (b == 'B' || b == '@' || b == '(')) || (a == '(' && (b == 'J' || b == 'I'))) return true;
  }
  return false;
}

struct TScored {
  int CodePage;
  long long Score;  // tenths of a point, summed over the high bytes
};

bool IsSingleByte(int CodePage) {
  return std::none_of(std::begin(kMultiByte), std::end(kMultiByte),
                      [CodePage](const TMultiByteCandidate& c) { return c.CodePage == CodePage; });
}

// Where equal costs leave a page: the ANSI code page first, then the order of kSingleByte.
int TieRank(int CodePage, int Acp) {
  if (CodePage == Acp) return -1;
  for (size_t i = 0; i < std::size(kSingleByte); ++i)
    if (kSingleByte[i].CodePage == CodePage) return static_cast<int>(i);
  return static_cast<int>(std::size(kSingleByte));
}

// The byte profiles above tell text from noise and single-byte text from multi-byte text; among
// the single-byte pages that read the bytes as text, the one whose languages read the whole
// sample best leads (see CodePageDetect.Language.cpp). False when none of them has a language
// model, which leaves the decision to the profiles.
bool RankByLanguage(const unsigned char* d, size_t len, const std::vector<TScored>& scored, int acp,
                    std::vector<TDetectedCodePage>& Candidates) {
  std::vector<int> pages;
  for (const TScored& s : scored)
    if (s.Score > 0 && IsSingleByte(s.CodePage)) pages.push_back(s.CodePage);
  std::vector<detail::TLanguageCost> costs = detail::LanguageCosts(d, len, pages);
  if (costs.empty()) return false;
  auto before = [acp](const detail::TLanguageCost& a, const detail::TLanguageCost& b) {
    return a.Cost != b.Cost ? a.Cost < b.Cost : TieRank(a.CodePage, acp) < TieRank(b.CodePage, acp);
  };
  std::stable_sort(costs.begin(), costs.end(), before);
  // Costs are in half bits: a lead of 8 bits over the next page gives 75, of 16 bits 88.
  const long long best = costs[0].Cost;
  for (size_t i = 0; i < costs.size() && Candidates.size() < 4; ++i) {
    double confidence;
    if (i == 0) {
      const double lead = costs.size() > 1 ? static_cast<double>(costs[1].Cost - best) : 1e9;
      confidence = 100.0 - 50.0 * std::exp2(-lead / 16.0);
    } else {
      confidence = 50.0 * std::exp2(-static_cast<double>(costs[i].Cost - best) / 16.0);
    }
    Candidates.push_back({costs[i].CodePage, 100, std::clamp(static_cast<int>(confidence), 1, 100)});
  }
  return true;
}

// The bytes the detector reads: the first kSampleBytes, unless those are plain ASCII without
// an escape. ASCII reads alike in every page, so a file that starts with a long licence comment
// or a page head full of style sheet would read as ASCII while everything that tells its code
// page stands further down; the sample then starts at the line of the first byte that does.
constexpr size_t kSampleBytes = 8192;

std::pair<const unsigned char*, size_t> EvidenceSample(const unsigned char* d, size_t len) {
  const auto telling = [](unsigned char b) { return b >= 0x80 || b == 0x1B; };
  const unsigned char* const end = d + len;
  const unsigned char* first = std::find_if(d, std::min(end, d + kSampleBytes), telling);
  if (first == std::min(end, d + kSampleBytes) && len > kSampleBytes) {
    first = std::find_if(d + kSampleBytes, end, telling);
    if (first != end) {
      // Back to the start of its line, so that the words around it come along, within reason.
      const unsigned char* start = first;
      while (start > d && first - start < 1024 && start[-1] != '\n') --start;
      d = start;
      len = static_cast<size_t>(end - start);
    }
  }
  return {d, std::min(len, kSampleBytes)};
}

}  // namespace

std::vector<int> TStatisticalCodePageDetector::CodePages() {
  std::vector<int> pages = {20127, 50220, 65001};  // ASCII, ISO-2022-JP, UTF-8
  for (const TSingleByteCandidate& cand : kSingleByte) pages.push_back(cand.CodePage);
  for (const TMultiByteCandidate& cand : kMultiByte) pages.push_back(cand.CodePage);
  return pages;
}

bool TStatisticalCodePageDetector::Detect(const char* Data, size_t Len,
                                          std::vector<TDetectedCodePage>& Candidates) {
  Candidates.clear();
  if (!Data || Len == 0) return true;
  const auto [d, len] = EvidenceSample(reinterpret_cast<const unsigned char*>(Data), Len);

  std::vector<uint32_t> high;
  for (size_t i = 0; i < len; ++i)
    if (d[i] >= 0x80) high.push_back(static_cast<uint32_t>(i));
  if (high.empty()) {
    Candidates.push_back({HasIso2022JpEscape(d, len) ? 50220 : 20127, 100, 100});
    return true;
  }
  if (LooksLikeUtf8(d, len)) {
    Candidates.push_back({65001, 100, 100});
    return true;
  }

  const long long highCount = static_cast<long long>(high.size());
  std::vector<TScored> scored;
  // The language of a page is settled by the first few thousand high bytes; the rest of a long
  // sample is scored in that language only.
  const std::span<const uint32_t> all(high);
  const std::span<const uint32_t> head = all.first(std::min<size_t>(all.size(), 4096));
  const std::span<const uint32_t> tail = all.subspan(head.size());
  for (const TSingleByteTables& page : SingleByteTables()) {
    long long best = LLONG_MIN;
    const TByteTable* bestTable = nullptr;
    for (const TByteTable& table : page.Tables) {
      const long long score = ScoreSingleByte(table, d, len, head);
      if (score > best) {
        best = score;
        bestTable = &table;
      }
    }
    if (bestTable && !tail.empty()) best += ScoreSingleByte(*bestTable, d, len, tail);
    scored.push_back({page.CodePage, best});
  }
  for (const TMultiByteCandidate& cand : kMultiByte)
    scored.push_back({cand.CodePage, ScoreMultiByte(cand, d, len)});

  // The system's ANSI code page wins ties: text that reads alike in several pages was most
  // likely written on this machine.
  const int acp = static_cast<int>(GetACP());
  std::stable_partition(scored.begin(), scored.end(), [acp](const TScored& s) { return s.CodePage == acp; });
  std::stable_sort(scored.begin(), scored.end(),
                   [](const TScored& a, const TScored& b) { return a.Score > b.Score; });

  // A text must earn at least half a point per high byte to count as read.
  if (scored.empty() || scored.front().Score * 2 < highCount * 10) return true;
  if (IsSingleByte(scored.front().CodePage) && RankByLanguage(d, len, scored, acp, Candidates)) return true;
  const long long best = scored.front().Score;
  const long long second = scored.size() > 1 ? std::max(0LL, scored[1].Score) : 0;
  for (size_t i = 0; i < scored.size() && Candidates.size() < 4; ++i) {
    const long long s = scored[i].Score;
    if (s <= 0) break;
    long long confidence = i == 0 ? 50 + 50 * (best - second) / best : 50 * s / best;
    confidence = std::clamp(confidence, 1LL, 100LL);
    Candidates.push_back({scored[i].CodePage, 100, static_cast<int>(confidence)});
  }
  return true;
}

}  // namespace codepage
