// JPEG files for the decoder's tests, fuzz seeds and benchmark, made with libjpeg-turbo: pictures encoded with chosen
// sampling, restart intervals and coding, lossless transcodings of the same coefficients into progressive files (the
// library's standard script or a script of our own), and the library's own decoding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace jpeg_test {

using Bytes = std::vector<uint8_t>;

// A photograph-like test picture: smooth gradients, a few sharp edges and some noise.
inline Bytes TestPicture(int w, int h, int channels) {
  Bytes px(static_cast<size_t>(w) * h * channels);
  uint32_t seed = 12345;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      seed = seed * 1103515245 + 12345;
      int noise = static_cast<int>((seed >> 16) & 15) - 8;
      double fx = x / (w + 1.0), fy = y / (h + 1.0);
      int edge = ((x / 13 + y / 11) % 5 == 0) ? 60 : 0;
      int v[4] = {static_cast<int>(200 * fx + 30 * std::sin(y * 0.1)) + edge + noise,
                  static_cast<int>(180 * fy + 40 * std::cos(x * 0.07)) + noise,
                  static_cast<int>(120 + 100 * std::sin((x + y) * 0.05)) - edge + noise, 128};
      for (int c = 0; c < channels; c++) {
        int val = channels == 1 ? (v[0] + v[1] + v[2]) / 3 : v[c];
        px[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>(val < 0 ? 0 : val > 255 ? 255 : val);
      }
    }
  }
  return px;
}

struct EncodeOptions {
  int h0 = 1, v0 = 1;  // sampling of the first component (chroma 1 x 1)
  int restart = 0;     // MCUs per restart interval
  bool grey = false;
  bool cmyk = false;
  bool arithmetic = false;
  bool optimize = false;
  bool progressive = false;
  bool jfif = true;
  bool exif = false;  // an APP1 "Exif" segment (with jfif = false: no APP0 at all)
  int quality = 85;
};

inline Bytes Encode(const Bytes& px, int w, int h, const EncodeOptions& o) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = o.grey ? 1 : o.cmyk ? 4 : 3;
  c.in_color_space = o.grey ? JCS_GRAYSCALE : o.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  c.dct_method = JDCT_ISLOW;
  if (!o.grey && !o.cmyk) {
    c.comp_info[0].h_samp_factor = o.h0;
    c.comp_info[0].v_samp_factor = o.v0;
  }
  c.restart_interval = static_cast<unsigned int>(o.restart);
  c.arith_code = o.arithmetic ? TRUE : FALSE;
  c.optimize_coding = o.optimize ? TRUE : FALSE;
  c.write_JFIF_header = o.jfif ? TRUE : FALSE;
  if (o.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (o.exif) {
    const char exif[] = "Exif\0\0MM\0*\0\0\0\x08\0\0";
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), sizeof exif);
  }
  const int ch = c.input_components;
  Bytes row(static_cast<size_t>(w) * ch);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = px.data() + static_cast<size_t>(c.next_scanline) * w * (o.grey ? 1 : 3);
    if (o.cmyk) {
      for (int x = 0; x < w; x++) {
        for (int k = 0; k < 3; k++) row[x * 4 + k] = src[x * 3 + k];
        row[x * 4 + 3] = 0;
      }
    } else {
      std::copy(src, src + row.size(), row.begin());
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buf, buf + size);
  std::free(buf);
  return out;
}

// The same coefficients written again: progressive with the library's script, or with `script`
// (each entry: component count, components, Ss, Se, Ah, Al), or sequential with Huffman tables
// optimised.
inline Bytes Transcode(const Bytes& in, bool progressive, const std::vector<jpeg_scan_info>* script = nullptr,
                       int restart = 0) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr derr{};
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, in.data(), static_cast<unsigned long>(in.size()));
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* coefs = jpeg_read_coefficients(&d);
  jpeg_compress_struct c{};
  jpeg_error_mgr cerr{};
  c.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  jpeg_copy_critical_parameters(&d, &c);
  c.restart_interval = static_cast<unsigned int>(restart);
  if (progressive) jpeg_simple_progression(&c);
  if (script) {
    c.scan_info = script->data();
    c.num_scans = static_cast<int>(script->size());
  }
  if (!progressive && !script) c.optimize_coding = TRUE;
  jpeg_write_coefficients(&c, coefs);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  Bytes out(buf, buf + size);
  std::free(buf);
  return out;
}

// libjpeg-turbo's RGB decoding with the integer transform and without smoothed upsampling.
inline Bytes LibjpegDecode(const Bytes& in, int* w, int* h) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, in.data(), static_cast<unsigned long>(in.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  d.dct_method = JDCT_ISLOW;
  d.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&d);
  *w = static_cast<int>(d.output_width);
  *h = static_cast<int>(d.output_height);
  Bytes px(static_cast<size_t>(*w) * *h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = px.data() + static_cast<size_t>(d.output_scanline) * *w * 3;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return px;
}

}  // namespace jpeg_test
