#pragma once
// Detection of the code page of raw bytes. DetectCodePage asks detectors in turn: MLang's
// DetectInputCodepage where the system implements it, and the editor's own statistical
// detector whenever MLang does not answer. Both give their candidates in MLang's form: a code
// page, the share of the document in per cent and a confidence, best first.
#include <cstddef>
#include <vector>

struct IMultiLanguage2;

namespace codepage {

struct TDetectedCodePage {
  int CodePage = 0;
  int DocPercent = 0;  // share of the document, 0..100
  int Confidence = 0;  // 0 or below: the detector gives none
};

class TCodePageDetector {
 public:
  virtual ~TCodePageDetector() = default;
  // Candidates for Len bytes of Data, best first. False when the detector cannot answer (the
  // next one is asked then); True with no candidates when it looked and found nothing.
  virtual bool Detect(const char* Data, size_t Len, std::vector<TDetectedCodePage>& Candidates) = 0;
};

// MLang's DetectInputCodepage (flags 0, no preferred code page, at most 8 records). The
// interface is the caller's and must outlive the detector.
class TMLangCodePageDetector : public TCodePageDetector {
 public:
  explicit TMLangCodePageDetector(IMultiLanguage2* MultiLang) : FMultiLang(MultiLang) {}
  bool Detect(const char* Data, size_t Len, std::vector<TDetectedCodePage>& Candidates) override;

 private:
  IMultiLanguage2* FMultiLang;
};

// The editor's own detector. It reads 8 KB: the first 8 KB of the data, or, when those are
// ASCII without an escape, 8 KB from the line of the first byte further on that is not (the
// caller may hand over more than it should read). Pure ASCII gives 20127 (or 50220 when it holds ISO-2022-JP escape
// sequences); valid UTF-8 with multi-byte sequences gives 65001. Otherwise every candidate code
// page (the Windows pages 1250-1258 and 874, KOI8-R, the ISO-8859 pages, the DOS pages 866,
// 437, 850, 852, 855, 857 and 862, Shift-JIS, EUC-JP, GBK, Big5 and Korean 949) decodes the
// bytes with the system's tables, and the text is scored against compact letter-frequency
// profiles of the languages written in that code page, with penalties for what no text holds:
// undefined or control characters, invalid multi-byte sequences, symbols inside words, letters
// of two scripts inside one word, capitals inside words, East Asian characters inside Latin
// words. Nothing plausible: no candidates. When a single-byte page leads, the single-byte pages
// that read the bytes as text are ranked again by how well the whole sample reads as one of
// their languages (letter pairs and frequent words learnt from real text; see
// CodePageModels.h), which settles short texts whose few accented bytes are letters in several
// pages. Up to four candidates are returned, the confidence reflecting the lead of the best;
// equal scores keep the order ANSI code page first, then Windows pages, then ISO, then DOS,
// then multi-byte pages. Korean is reported as 949 (UHC), which reads every EUC-KR text and
// which the system converts everywhere.
class TStatisticalCodePageDetector : public TCodePageDetector {
 public:
  bool Detect(const char* Data, size_t Len, std::vector<TDetectedCodePage>& Candidates) override;
  // Every code page Detect can answer.
  static std::vector<int> CodePages();
};

// True when the bytes hold at least one multi-byte UTF-8 sequence and none that is malformed
// (an incomplete sequence at the very end counts as cut off, not malformed).
bool LooksLikeUtf8(const unsigned char* Data, size_t Len);

}  // namespace codepage
