// Build-time generator of the C++ sources that carry files inside the program.
//
//   embed_assets assets <page-dir> <out.cpp>
//       Every file of the built page, brotli-compressed, as the table behind
//       orvane::config::embedded_assets(), sorted by path.
//   embed_assets blob <function> <file> <out.cpp>
//       The bytes of one file as orvane::config::generated::<function>().
//
// The output depends only on the input files, so an unchanged page gives an
// unchanged source and nothing downstream rebuilds.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct PageFile {
  std::string path;  // "/index.html", "/assets/…"
  std::string_view mime;
  Bytes compressed;
  std::size_t size = 0;
};

struct MimeRule {
  std::string_view extension;
  std::string_view mime;
  BrotliEncoderMode mode;
};

constexpr MimeRule kMimeRules[] = {
    {".html", "text/html", BROTLI_MODE_TEXT},
    {".js", "text/javascript", BROTLI_MODE_TEXT},
    {".mjs", "text/javascript", BROTLI_MODE_TEXT},
    {".css", "text/css", BROTLI_MODE_TEXT},
    {".svg", "image/svg+xml", BROTLI_MODE_TEXT},
    {".json", "application/json", BROTLI_MODE_TEXT},
    {".png", "image/png", BROTLI_MODE_GENERIC},
    {".ico", "image/x-icon", BROTLI_MODE_GENERIC},
    {".woff2", "font/woff2", BROTLI_MODE_FONT},
    {".wav", "audio/wav", BROTLI_MODE_GENERIC},
    {".ogg", "audio/ogg", BROTLI_MODE_GENERIC},
    {".mp3", "audio/mpeg", BROTLI_MODE_GENERIC},
};
constexpr MimeRule kUnknownType = {"", "application/octet-stream", BROTLI_MODE_GENERIC};

const MimeRule& rule_for(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  for (const MimeRule& rule : kMimeRules) {
    if (rule.extension == extension) return rule;
  }
  return kUnknownType;
}

std::optional<Bytes> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<Bytes> compress(const Bytes& raw, BrotliEncoderMode mode) {
  std::size_t capacity = BrotliEncoderMaxCompressedSize(raw.size());
  if (capacity == 0) capacity = raw.size() + 1024;  // the bound is unknown for tiny inputs
  Bytes out(capacity);
  std::size_t written = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, raw.size(), raw.data(),
                             &written, out.data())) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

// A C++ string literal of `text`; octal escapes, which end after three
// digits, keep any byte from running into the next character.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    const bool plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

void write_array(std::ostringstream& out, std::string_view name, const Bytes& bytes) {
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[6];
    std::snprintf(hex, sizeof hex, " 0x%02x", bytes[i]);
    out << hex << ',';
  }
  out << "\n};\n";
}

// Writes beside the target and renames, so a failed run leaves no half file
// that a later build would take as up to date.
bool write_output(const fs::path& target, const std::string& text) {
  const fs::path temporary = target.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  return !error;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "embed_assets: %s\n", message.c_str());
  return 1;
}

std::optional<std::vector<PageFile>> collect_page(const fs::path& root, std::string& why) {
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    why = root.string() + " is not a directory";
    return std::nullopt;
  }
  std::vector<PageFile> files;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const MimeRule& rule = rule_for(it->path());
    auto raw = read_file(it->path());
    if (!raw) {
      why = "cannot read " + it->path().string();
      return std::nullopt;
    }
    auto compressed = compress(*raw, rule.mode);
    if (!compressed) {
      why = "cannot compress " + it->path().string();
      return std::nullopt;
    }
    files.push_back({"/" + fs::relative(it->path(), root).generic_string(), rule.mime,
                     std::move(*compressed), raw->size()});
  }
  if (error) {
    why = "cannot walk " + root.string() + ": " + error.message();
    return std::nullopt;
  }
  std::sort(files.begin(), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
  return files;
}

int embed_page(const fs::path& root, const fs::path& target) {
  std::string why;
  auto files = collect_page(root, why);
  if (!files) return fail(why);
  const bool has_index = std::any_of(files->begin(), files->end(),
                                     [](const PageFile& f) { return f.path == "/index.html"; });
  if (!has_index) return fail("the page in " + root.string() + " has no index.html");

  std::ostringstream out;
  out << "// Generated by tools/embed_assets from the built page. Do not edit.\n"
         "#include <cstdint>\n\n#include \"config/app_config.h\"\n\n"
         "namespace orvane::config {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files->size(); ++i) {
    out << "// " << literal((*files)[i].path) << '\n';
    write_array(out, "kFile" + std::to_string(i), (*files)[i].compressed);
    out << '\n';
  }
  out << "constexpr Asset kAssets[] = {\n";
  for (std::size_t i = 0; i < files->size(); ++i) {
    const PageFile& f = (*files)[i];
    out << "    {" << literal(f.path) << ", " << literal(f.mime) << ", kFile" << i << ", " << f.size
        << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "const AssetTable& embedded_assets() {\n"
         "  static const AssetTable table{kAssets};\n"
         "  return table;\n"
         "}\n\n}  // namespace orvane::config\n";
  return write_output(target, out.str()) ? 0 : fail("cannot write " + target.string());
}

bool is_identifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

int embed_blob(std::string_view function, const fs::path& source, const fs::path& target) {
  if (!is_identifier(function)) return fail("not a function name: " + std::string(function));
  auto bytes = read_file(source);
  if (!bytes) return fail("cannot read " + source.string());

  std::ostringstream out;
  out << "// Generated by tools/embed_assets from " << source.filename().string()
      << ". Do not edit.\n#include <cstdint>\n#include <span>\n\n"
         "namespace orvane::config::generated {\n\n"
         "std::span<const std::uint8_t> "
      << function << "() {\n";
  if (bytes->empty()) {
    out << "  return {};\n";
  } else {
    out << "  static ";
    write_array(out, "kBytes", *bytes);
    out << "  return kBytes;\n";
  }
  out << "}\n\n}  // namespace orvane::config::generated\n";
  return write_output(target, out.str()) ? 0 : fail("cannot write " + target.string());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "assets") return embed_page(args[1], args[2]);
  if (args.size() == 4 && args[0] == "blob") return embed_blob(args[1], args[2], args[3]);
  return fail("usage: embed_assets assets <page-dir> <out.cpp> | blob <function> <file> <out.cpp>");
}
