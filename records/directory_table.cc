/*
 * Packs directory rows into small fixed records plus one shared text buffer, and rebuilds the full
 * texts on request. Setting a listing text splits it into a head, appended to the buffer, and a
 * closing run of one byte, kept as byte and length; reading joins the two again. Scan texts are
 * formatted from kept counts or copied from a side list, as the row's Scan state says.
 * SizeDirectoryTable has to come first, since the row functions index the table without a range
 * check.
 */
#include "records/directory_table.h"

#include <algorithm>
#include <cstring>

#include "text/numbers.h"

namespace {

constexpr size_t PathCapacity = 30;
constexpr size_t DescriptionCapacity = 36;

// The length of the run of one byte that ends `text` (0 for an empty text),
// eight bytes at a time while it lasts.
size_t TailRunLength(std::string_view text) {
  if (text.empty()) return 0;
  const char last = text.back();
  // The product repeats the byte in all eight positions: a blank, 0x20, gives 0x2020202020202020.
  const uint64_t eight = 0x0101010101010101u * static_cast<unsigned char>(last);
  size_t n = 0;
  while (text.size() - n >= 8) {
    uint64_t word;
    // memcpy lets the word start at any address. Once a word differs, fewer than eight bytes of
    // the run remain, which the loop below counts singly.
    std::memcpy(&word, text.data() + text.size() - n - 8, 8);
    if (word != eight) break;
    n += 8;
  }
  while (n < text.size() && text[text.size() - 1 - n] == last) ++n;
  return n;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\0';
}

// Puts a kept text back together: its head, then its tail's run.
template <size_t Capacity>
void PutKeptText(FixedText<Capacity>& text, const Text& texts, size_t start, size_t length,
                 size_t tailLength, char tail) {
  // A path "C:\UP" followed by 25 blanks has length 30 and tail length 25, so 5 bytes are copied
  // and 25 filled in. The length must not exceed Capacity, which SetListingTexts ensures by
  // cutting.
  const size_t head = length - tailLength;
  std::memcpy(text.Bytes, texts.data() + start, head);
  std::memset(text.Bytes + head, tail, tailLength);
  text.Length = static_cast<uint8_t>(length);
}

// Rows count from 1, so row 1 is Kept[0]; an r of 0 would wrap to a huge index.
KeptRow& KeptRowOf(DirectoryTable& table, int r) {
  return table.Kept[static_cast<size_t>(r - 1)];
}

const KeptRow& KeptRowOf(const DirectoryTable& table, int r) {
  return table.Kept[static_cast<size_t>(r - 1)];
}

// The last three digits of r, zeros in front, for r from 1 on.
void WriteNumberText(int r, char* text) {
  unsigned n = static_cast<unsigned>(r);
  // Digits are filled in from the right: 7 gives "007" and 1234 gives "234".
  for (int k = 2; k >= 0; --k) {
    text[k] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

}  // namespace

// A row of 32,767 takes this, beside its texts in KeptTexts.
static_assert(sizeof(KeptRow) == 24);

void WriteDirFilesField(int32_t files, char* field) {
  WriteNumberField(files, 9, field);
}

void WriteDirBytesField(int64_t bytes, char* field) {
  // A double holds whole numbers exactly up to 2^53, so byte counts up to there lose nothing in
  // the conversion.
  WriteNumberField(static_cast<double>(bytes), 15, field);
}

const DirectoryRow DirectoryTable::Row(int r) const {
  const KeptRow& kept = KeptRowOf(*this, r);
  DirectoryRow row;
  PutKeptText(row.ListingPath, KeptTexts, kept.TextStart, kept.PathLength, kept.PathTailLength,
              kept.PathTail);
  // The description's head follows the path's head, not its full length: a path of 30 with a tail
  // of 25 puts it 5 bytes after TextStart.
  PutKeptText(row.Description, KeptTexts, kept.TextStart + kept.PathLength - kept.PathTailLength,
              kept.DescriptionLength, kept.DescriptionTailLength, kept.DescriptionTail);
  // A NotScanned row matches neither branch, and its scan texts stay as DirectoryRow starts them.
  if (kept.Scan == KeptRow::Counted) {
    char files[9];
    char bytes[15];
    WriteDirFilesField(kept.Files, files);
    WriteDirBytesField(kept.Bytes, bytes);
    PutScannedTexts(row, r, std::string_view(files, sizeof files),
                    std::string_view(bytes, sizeof bytes));
  } else if (kept.Scan == KeptRow::Given) {
    const GivenScanTexts& given = GivenTexts[static_cast<size_t>(kept.Files)];
    row.NumberText = given.NumberText;
    row.FilesText = given.FilesText;
    row.BytesText = given.BytesText;
  }
  return row;
}

void PutScannedTexts(DirectoryRow& row, int r, std::string_view dirFilesField,
                     std::string_view dirBytesField) {
  WriteNumberText(r, row.NumberText.Bytes);
  row.NumberText.Length = 3;
  // Each text is "[", the field and "]", cut to its width as a longer
  // field would be.
  const auto put = [](auto& text, std::string_view field) {
    constexpr size_t width = sizeof text.Bytes;
    // One byte is held back for the "[". With a width of 11, a field of 9 gets both brackets,
    // while one of 10 or more keeps its first 10 characters and has no "]".
    const size_t n = std::min(field.size(), width - 1);
    text.Bytes[0] = '[';
    std::memcpy(text.Bytes + 1, field.data(), n);
    size_t length = n + 1;
    if (length < width) text.Bytes[length++] = ']';
    text.Length = static_cast<uint8_t>(length);
  };
  put(row.FilesText, dirFilesField);
  put(row.BytesText, dirBytesField);
}

FixedText<30> DirectoryTable::ListingPath(int r) const {
  const KeptRow& kept = KeptRowOf(*this, r);
  FixedText<30> path;
  PutKeptText(path, KeptTexts, kept.TextStart, kept.PathLength, kept.PathTailLength, kept.PathTail);
  return path;
}

Text DirectoryTable::TrimmedListingPath(int r) const {
  const KeptRow& kept = KeptRowOf(*this, r);
  std::string_view head(KeptTexts.data() + kept.TextStart,
                        static_cast<size_t>(kept.PathLength - kept.PathTailLength));
  while (!head.empty() && IsBlank(head.front())) head.remove_prefix(1);
  // Spaces and NULs are both blanks, but a tail holds only one byte value: in "A", NUL, two
  // spaces, the tail is the spaces and the head still ends in the NUL.
  if (kept.PathTailLength == 0 || IsBlank(kept.PathTail)) {
    // The tail's blanks go, and so do any blanks the head ends with.
    while (!head.empty() && IsBlank(head.back())) head.remove_suffix(1);
    return Text(head);
  }
  // A tail of another byte ends the path.
  Text path(head);
  path.append(kept.PathTailLength, kept.PathTail);
  return path;
}

// Rows and both text stores are emptied together, so no row keeps a TextStart or GivenTexts place
// from before. n must not exceed MaxRowCount, or RowCount could not hold it.
void SizeDirectoryTable(DirectoryTable& table, int n, size_t textBytes) {
  table.Kept.assign(static_cast<size_t>(n), KeptRow());
  table.KeptTexts.clear();
  table.KeptTexts.reserve(textBytes);
  table.GivenTexts.clear();
  table.RowCount = static_cast<int16_t>(n);
}

void SetListingTexts(DirectoryTable& table, int r, std::string_view listingPath,
                     std::string_view description) {
  // The cut comes first, so that the tail is measured on the text as kept and the lengths, 36 at
  // most, fit their one-byte fields.
  listingPath = listingPath.substr(0, PathCapacity);
  description = description.substr(0, DescriptionCapacity);
  KeptRow& kept = KeptRowOf(table, r);
  // A text that is not empty has a tail of at least 1: "C:\UP" keeps the head "C:\U" and the tail
  // "P".
  const size_t pathTail = TailRunLength(listingPath);
  const size_t descriptionTail = TailRunLength(description);
  // Must be taken before the appends below, as the new heads start at the present end. Heads set
  // earlier for this row stay in KeptTexts, unreferenced, until the table is sized again.
  kept.TextStart = static_cast<uint32_t>(table.KeptTexts.size());
  kept.PathLength = static_cast<uint8_t>(listingPath.size());
  kept.PathTailLength = static_cast<uint8_t>(pathTail);
  kept.PathTail = pathTail > 0 ? listingPath.back() : '\0';
  kept.DescriptionLength = static_cast<uint8_t>(description.size());
  kept.DescriptionTailLength = static_cast<uint8_t>(descriptionTail);
  kept.DescriptionTail = descriptionTail > 0 ? description.back() : '\0';
  table.KeptTexts.append(listingPath.substr(0, listingPath.size() - pathTail));
  table.KeptTexts.append(description.substr(0, description.size() - descriptionTail));
}

void SetListingPath(DirectoryTable& table, int r, std::string_view listingPath) {
  // Row returns a copy that lives until the call ends, so the description stays readable while
  // KeptTexts grows.
  SetListingTexts(table, r, listingPath, table.Row(r).Description);
}

void SetDescription(DirectoryTable& table, int r, std::string_view description) {
  SetListingTexts(table, r, table.ListingPath(r), description);
}

void SetScannedCounts(DirectoryTable& table, int r, int32_t files, int64_t bytes) {
  KeptRow& kept = KeptRowOf(table, r);
  kept.Scan = KeptRow::Counted;
  kept.Files = files;
  kept.Bytes = bytes;
}

void SetScannedTexts(DirectoryTable& table, int r, std::string_view numberText,
                     std::string_view filesText, std::string_view bytesText) {
  KeptRow& kept = KeptRowOf(table, r);
  GivenScanTexts given;
  given.NumberText = numberText;
  given.FilesText = filesText;
  given.BytesText = bytesText;
  // A row already Given reuses its place in GivenTexts. Any other row needs a new one, because its
  // Files is not a place there, and after SetScannedCounts it is a file count.
  if (kept.Scan != KeptRow::Given) {
    kept.Scan = KeptRow::Given;
    kept.Files = static_cast<int32_t>(table.GivenTexts.size());
    table.GivenTexts.push_back(given);
  } else {
    table.GivenTexts[static_cast<size_t>(kept.Files)] = given;
  }
  kept.Bytes = 0;
}

// The row ends up Given even when the scan texts in `row` are empty.
void SetDirectoryRow(DirectoryTable& table, int r, const DirectoryRow& row) {
  SetListingTexts(table, r, row.ListingPath, row.Description);
  SetScannedTexts(table, r, row.NumberText, row.FilesText, row.BytesText);
}
