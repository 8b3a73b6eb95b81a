#pragma once
// Width and height of PNG and GIF images read from the first bytes of their files, without
// decoding them; used to fill in the size of an HTML image tag.
#include <cstdint>
#include <string>

class TStream;

// Sets Width and Height from a PNG file (the low 16 bits of the header's 32-bit sizes). Leaves
// both unchanged when the file is not a PNG; a file that cannot be opened raises EFOpenError.
void GetPNGSize(const std::wstring& FileName, uint16_t& Width, uint16_t& Height);

// Sets Width and Height from the first image of a GIF file, walking the file's blocks to the
// first image descriptor. Both are 0 when the file is not a GIF, cannot be read or holds no image.
void GetGIFSize(const std::wstring& FileName, uint16_t& Width, uint16_t& Height);
// The same for a GIF that starts at the stream's position. The stream is read in large blocks,
// so that a file of many tiny blocks costs few reads.
void GetGIFSize(TStream& Stream, uint16_t& Width, uint16_t& Height);

// Reads two bytes, the first as the high byte; bytes past the end of the stream count as 0.
uint16_t ReadBigEndianWord(TStream& Stream);
