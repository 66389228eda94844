/*
 * Creates and converts the layer's bitmaps. Each CBitmap holds a shared BitmapData whose Surface
 * carries 32-bit opaque pixels. CreateCompatibleBitmap, CreateBitmap and LoadBitmap each build a
 * Surface, wrap it through MakeBitmap and hand it to SetData. CreateDIBSection also keeps a
 * DibMemory in the caller's format and copies it into the Surface with SyncFromDib. A resource
 * table pointer, installed with SetResourceTable and tracked by a generation counter, feeds
 * LoadBitmap and ResourceBitmapSize.
 */
#include "platform/gdi/Bitmap.h"

#include <atomic>
#include <cstring>

#include "platform/gdi/GdiData.h"
#include "platform/gdi/Resources.h"
#include "platform/gdi/Surface.h"

namespace kiv {
namespace gdi {

namespace {

// Only the surface is set here; each caller fills in resourceId or dib itself.
std::shared_ptr<BitmapData> MakeBitmap(std::shared_ptr<Surface> surface) {
  auto bitmap = std::make_shared<BitmapData>();
  bitmap->surface = std::move(surface);
  return bitmap;
}

// Packs 0xAARRGGBB with alpha forced to 0xFF: r=0x12, g=0x34, b=0x56 gives 0xFF123456.
inline uint32_t Opaque(BYTE r, BYTE g, BYTE b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// Holds the pointer last given to SetResourceTable; it stays null until the first install.
const ResourceTable*& InstalledTable() {
  static const ResourceTable* table = nullptr;
  return table;
}

// Each install increments it, so a caller can detect a new table by comparing against a value it
// saved earlier.
std::atomic<unsigned>& TableGeneration() {
  static std::atomic<unsigned> generation{0};
  return generation;
}

}  // namespace

// Rewrites every surface pixel from the DIB memory, and does nothing when either side is missing.
void BitmapData::SyncFromDib() {
  if (!dib || !surface) return;
  const DibMemory& d = *dib;
  uint8_t* out = surface->Pixels();
  int outStride = surface->Stride();
  for (int y = 0; y < d.height; ++y) {
    // Bottom-up DIBs store the last row first: with height 4, surface row 0 reads stored row 3.
    int srcRow = d.topDown ? y : d.height - 1 - y;
    const uint8_t* in = d.bits.data() + static_cast<size_t>(srcRow) * d.stride;
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
    for (int x = 0; x < d.width; ++x) {
      // Starts as opaque black, so an unhandled depth or a missing palette entry gives black.
      uint32_t p = 0xFF000000u;
      switch (d.bitCount) {
        case 1:
        case 4:
        case 8: {
          int bitOffset = x * d.bitCount;
          // The leftmost pixel sits in the high bits. At 4 bits and x=3, bitOffset is 12, so it
          // reads byte 1 with a shift of 0 and mask 0xF, which is its low nibble.
          int index = (in[bitOffset / 8] >> (8 - d.bitCount - bitOffset % 8)) & ((1 << d.bitCount) - 1);
          // The table can be shorter than 2^bitCount when biClrUsed cut it, so the index is
          // checked before use.
          if (index < static_cast<int>(d.colors.size())) {
            const RGBQUAD& q = d.colors[index];
            p = Opaque(q.rgbRed, q.rgbGreen, q.rgbBlue);
          }
          break;
        }
        // Stored bytes run blue, green, red.
        case 24: p = Opaque(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        // The fourth byte is ignored and the result is always opaque.
        case 32: p = Opaque(in[4 * x + 2], in[4 * x + 1], in[4 * x]); break;
        default: break;
      }
      row[x] = p;
    }
  }
  surface->MarkDirty();
}

// Stores the pointer without copying or owning the table, so the table must outlive every lookup.
void SetResourceTable(const ResourceTable* table) {
  InstalledTable() = table;
  ++TableGeneration();
}
const ResourceTable* GetResourceTable() { return InstalledTable(); }
unsigned ResourceTableGeneration() { return TableGeneration(); }

// Loads the whole bitmap just to read its size; a null size turns this into an existence test.
bool ResourceTable::BitmapSize(UINT id, SIZE* size) const {
  std::shared_ptr<Surface> image = LoadBitmap(id);
  if (!image) return false;
  if (size != nullptr) *size = SIZE{image->Width(), image->Height()};
  return true;
}

// Returns 0x0 when no table is installed or the id is unknown.
SIZE ResourceBitmapSize(UINT id) {
  SIZE size{0, 0};
  const ResourceTable* table = InstalledTable();
  if (table == nullptr || !table->BitmapSize(id, &size)) return SIZE{0, 0};
  return size;
}

}  // namespace gdi
}  // namespace kiv

using kiv::gdi::BitmapData;
using kiv::gdi::Surface;

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
  // Zero sizes are accepted; the dc argument is ignored.
  if (width < 0 || height < 0) return FALSE;
  SetData(kiv::gdi::MakeBitmap(std::make_shared<Surface>(width, height)));
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return FALSE;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return FALSE;
  auto surface = std::make_shared<Surface>(width, height);
  if (bits != nullptr) {
    // Device-dependent bitmap rows are padded to 16 bits, top row first.
    int stride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    // Rows are padded to 16 bits: width 10 at 24 bpp gives (240+15)/16*2 = 30 bytes, and at 1 bpp
    // gives 2 bytes.
    const auto* in = static_cast<const uint8_t*>(bits);
    uint8_t* out = surface->Pixels();
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = in + static_cast<size_t>(y) * stride;
      auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * surface->Stride());
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          // Bit 7 is the leftmost pixel; a set bit is white.
          bool white = (src[x / 8] >> (7 - x % 8)) & 1;
          row[x] = white ? 0xFFFFFFFFu : 0xFF000000u;
        } else {
          // n is 3 or 4; both read B,G,R and skip any fourth byte.
          int n = static_cast<int>(bitsPerPixel) / 8;
          row[x] = kiv::gdi::Opaque(src[n * x + 2], src[n * x + 1], src[n * x]);
        }
      }
    }
    // Only marked dirty when pixels were copied in; with null bits the surface stays as
    // constructed.
    surface->MarkDirty();
  }
  SetData(kiv::gdi::MakeBitmap(std::move(surface)));
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  const kiv::gdi::ResourceTable* table = kiv::gdi::GetResourceTable();
  if (table == nullptr) return FALSE;
  std::shared_ptr<Surface> surface = table->LoadBitmap(resourceId);
  if (!surface) return FALSE;
  std::shared_ptr<BitmapData> data = kiv::gdi::MakeBitmap(std::move(surface));
  // The resource id is recorded only for loaded bitmaps.
  data->resourceId = resourceId;
  SetData(std::move(data));
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const {
  Surface* surface = GetSurface();
  if (surface == nullptr || info == nullptr) return 0;
  *info = BITMAP();
  info->bmWidth = surface->Width();
  info->bmHeight = surface->Height();
  info->bmWidthBytes = surface->Width() * 4;
  info->bmPlanes = 1;
  info->bmBitsPixel = 32;
  // Non-null here, because GetSurface just found a surface through the same handle.
  auto* data = static_cast<BitmapData*>(GetSafeHandle());
  // A DIB section reports the caller's own depth, stride and memory; width and height still come
  // from the surface, which was built at the DIB's size.
  if (data->dib) {
    info->bmBitsPixel = static_cast<WORD>(data->dib->bitCount);
    info->bmWidthBytes = data->dib->stride;
    info->bmBits = data->dib->bits.data();
  }
  return sizeof(BITMAP);
}

CSize CBitmap::GetSize() const {
  Surface* surface = GetSurface();
  return surface == nullptr ? CSize() : surface->Size();
}

// The handle is the BitmapData pointer itself.
CBitmap::operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }

Surface* CBitmap::GetSurface() const {
  auto* data = static_cast<BitmapData*>(GetSafeHandle());
  return data == nullptr ? nullptr : data->surface.get();
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE /*section*/,
                         DWORD /*offset*/) {
  // Cleared first so that every failure path leaves *bits null.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int depth = h.biBitCount;
  if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
      (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)) {
    return nullptr;
  }
  auto dib = std::make_unique<kiv::gdi::DibMemory>();
  dib->width = h.biWidth;
  // A negative height means top-down: -20 gives 20 rows with topDown set.
  dib->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  dib->topDown = h.biHeight < 0;
  dib->bitCount = depth;
  // DIB rows are padded to 32 bits: width 10 at 24 bpp gives (240+31)/32*4 = 32 bytes, and at 1
  // bpp gives 4 bytes.
  dib->stride = ((depth * dib->width + 31) / 32) * 4;
  if (depth <= 8) {
    int entries = 1 << depth;
    // The table has 2^depth entries, cut to biClrUsed when that is non-zero and smaller; 8-bit
    // with biClrUsed 16 copies 16 entries from bmiColors.
    if (h.biClrUsed != 0 && static_cast<int>(h.biClrUsed) < entries) entries = static_cast<int>(h.biClrUsed);
    dib->colors.assign(info->bmiColors, info->bmiColors + entries);
  }
  // Zeroed memory means palette index 0, or black.
  dib->bits.assign(static_cast<size_t>(dib->stride) * dib->height, 0);
  auto bitmap = kiv::gdi::MakeBitmap(std::make_shared<Surface>(dib->width, dib->height));
  // Taken before the move; moving the unique_ptr leaves the vector's buffer where it is, so the
  // pointer stays valid.
  if (bits != nullptr) *bits = dib->bits.data();
  bitmap->dib = std::move(dib);
  // The first sync makes the surface match the zeroed memory.
  bitmap->SyncFromDib();
  HBITMAP handle = bitmap.get();
  kiv::gdi::KeepInHandleTable(std::move(bitmap));
  return handle;
}
