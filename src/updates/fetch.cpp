/*
 * Downloads one HTTPS resource into memory under a byte limit, with libcurl callbacks sharing one
 * Transfer record. on_header vets the final status and the announced length. on_body enforces the
 * limit and reports progress, and on_progress polls the cancel flag. A callback that refuses first
 * stores its own verdict in failure, and fetch_limited reports that verdict in place of libcurl's
 * code. init_transfers wraps curl_global_init, which libcurl expects once before any transfer.
 */
#include "updates/fetch.h"

#include <curl/curl.h>

#include <memory>

namespace orvane::desktop_updates {
namespace {

struct Transfer {
  CURL* handle = nullptr;
  std::uint64_t limit = 0;
  const FetchProgress* progress = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  std::string body;
  std::optional<std::uint64_t> total;
  // Set only once a final 200 head passes its checks. Until then, body bytes are refused.
  bool head_accepted = false;
  std::optional<UpdateError> failure;  // our own verdict; wins over libcurl's code
};

// Runs for every header line; at the blank line that ends the final head,
// the status and then the announced length decide before any body byte.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  // Only the blank line that ends a head is acted on. Every other header line is accepted as it
  // is.
  if (line != "\r\n" && line != "\n") return length;
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  // An interim head such as 100 Continue is skipped while waiting for the final one.
  if (status >= 100 && status < 200) return length;  // an interim head; the final one follows
  // Redirects are not followed, so a 3xx fails here like any other non-200 status. Returning less
  // than the line's length makes libcurl abort the transfer.
  if (status != 200) {
    transfer.failure = UpdateError::Network;
    return 0;
  }
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced >= 0) {
    // For example, with a limit of 1,000,000 an announced length of 2,000,000 fails as TooLarge
    // before any body byte arrives.
    if (static_cast<std::uint64_t>(announced) > transfer.limit) {
      transfer.failure = UpdateError::TooLarge;
      return 0;
    }
    transfer.total = static_cast<std::uint64_t>(announced);
    // Within the limit, so holding that much was allowed anyway.
    transfer.body.reserve(static_cast<std::size_t>(announced));
  }
  transfer.head_accepted = true;
  if (*transfer.progress) (*transfer.progress)(0, transfer.total);
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Body data without an accepted head cannot be vetted, so it is refused.
  if (!transfer.head_accepted) {
    transfer.failure = UpdateError::Network;
    return 0;
  }
  // This check keeps body.size() at or below the limit, so the subtraction cannot wrap. With a
  // limit of 100 and 90 bytes held, a 20-byte chunk is refused.
  if (length > transfer.limit - transfer.body.size()) {
    transfer.failure = UpdateError::TooLarge;
    transfer.body.clear();
    return 0;
  }
  transfer.body.append(data, length);
  if (*transfer.progress) (*transfer.progress)(transfer.body.size(), transfer.total);
  return length;
}

// libcurl asks this often while data flows and about once a second when the
// line is quiet, so a cancel ends even a stalled transfer promptly.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  // A nonzero return makes libcurl abort the transfer.
  if (transfer.cancelled->load()) {
    transfer.failure = UpdateError::Cancelled;
    return 1;
  }
  return 0;
}

struct HandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

void init_transfers() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Result<std::string, UpdateError> fetch_limited(const std::string& address, std::uint64_t limit,
                                               const FetchSettings& settings, const FetchProgress& progress,
                                               const std::atomic<bool>& cancelled) {
  // The deleter cleans up the handle on every return path.
  std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
  if (!handle) return fail(UpdateError::Network);
  Transfer transfer;
  transfer.handle = handle.get();
  transfer.limit = limit;
  transfer.progress = &progress;
  transfer.cancelled = &cancelled;

  CURL* h = handle.get();
  bool set = true;
  // Every option is still attempted after one fails, but a single failure makes the whole setup
  // fail.
  auto option = [&set](CURLcode code) { set = set && code == CURLE_OK; };
  option(curl_easy_setopt(h, CURLOPT_URL, address.c_str()));
  option(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
  option(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  option(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  // The address was normalised by our own parser; send it as it is.
  option(curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L));
  option(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  // With decoding off, the body arrives as sent, so the limit counts bytes received rather than
  // decompressed ones.
  option(curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L));
  option(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count())));
  option(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count())));
  // Stops libcurl from using signals for its timeouts, which would be unsafe in a multi-threaded
  // program.
  option(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  option(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  option(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  option(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!settings.ca_file.empty()) {
    option(curl_easy_setopt(h, CURLOPT_CAINFO, settings.ca_file.c_str()));
    // Clearing CAPATH makes the given file the only source of trusted certificates.
    option(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
  }
  option(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header));
  option(curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer));
  option(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body));
  option(curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer));
  option(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  option(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress));
  option(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer));
  if (!set) return fail(UpdateError::Network);

  const CURLcode code = curl_easy_perform(h);
  if (transfer.failure) return fail(*transfer.failure);
  // A cancel raised after the last progress check is still reported as Cancelled rather than as a
  // success or network error.
  if (cancelled.load()) return fail(UpdateError::Cancelled);
  // A transfer that ended without an accepted head counts as a network failure, even if libcurl
  // reports success.
  if (code != CURLE_OK || !transfer.head_accepted) return fail(UpdateError::Network);
  return std::move(transfer.body);
}

}  // namespace orvane::desktop_updates
