/*
 * Keeps a table of the kernels built in, picks one by the NAMARI_KERNEL request or else by table
 * order, and publishes it through one atomic pointer. The pointer starts at `unchosen`, whose
 * converters first swap in the chosen kernel and then pass the same call on to it, so no set-up
 * call is needed. Later calls through the pointer reach that kernel directly.
 */
#include "libnamari/implementation.h"

#include <cstdlib>
#include <iterator>

namespace namari {

namespace {

// The order is the preference: the lists built from this table keep it, and the default is the
// first entry that runs. With AVX2, SSE2 and portable compiled in, a processor without AVX2 gets
// SSE2.
constexpr const implementation* compiled[] = {
#ifdef NAMARI_KERNEL_AVX2
    &avx2_implementation,
#endif
#ifdef NAMARI_KERNEL_SSE2
    &sse2_implementation,
#endif
#ifdef NAMARI_KERNEL_NEON
    &neon_implementation,
#endif
#ifdef NAMARI_KERNEL_PORTABLE
    &portable_implementation,
#endif
};

// The list builders append without a bounds check, so the table must fit their fixed array.
static_assert(std::size(compiled) <= std::size(implementation_list{}.items));

// An unset variable and an empty one both give an empty view, meaning no request. The view points
// into the environment's storage, so it must not be kept across a change to the variable.
std::string_view kernel_request() {
  const char* name = std::getenv("NAMARI_KERNEL");
  return name != nullptr ? name : "";
}

// The converters of `unchosen`, for one encoding.
template <line_converter implementation::*Encoding>
constexpr line_converter choosing_first() {
  // The order must follow line_converter's fields: the last two share a type, so swapping them
  // would still compile.
  return {
      [](std::string_view line, char* out) {
        return (put_chosen_in_use().*Encoding).convert_line(line, out);
      },
      [](std::string_view front, char* out) {
        return (put_chosen_in_use().*Encoding).convert_settled(front, out);
      },
      [](std::string_view lines, char* out) {
        return (put_chosen_in_use().*Encoding).convert_dos_lines(lines, out);
      },
      [](std::string_view lines, char* out) {
        return (put_chosen_in_use().*Encoding).convert_unix_lines(lines, out);
      },
  };
}

#ifdef NAMARI_RUNTIME_INDEX
template <indexed_converter implementation::*Encoding>
constexpr indexed_converter choosing_first_indexed() {
  return {
      [](const runtime_index& index, std::string_view line, char* out) {
        return (put_chosen_in_use().*Encoding).convert_line(index, line, out);
      },
      [](const runtime_index& index, std::string_view front, char* out) {
        return (put_chosen_in_use().*Encoding).convert_settled(index, front, out);
      },
      [](const runtime_index& index, std::string_view lines, char* out) {
        return (put_chosen_in_use().*Encoding).convert_dos_lines(index, lines, out);
      },
      [](const runtime_index& index, std::string_view lines, char* out) {
        return (put_chosen_in_use().*Encoding).convert_unix_lines(index, lines, out);
      },
  };
}
#endif

}  // namespace

// The null `supported` is harmless to runnable_implementations(), which walks `compiled`, where
// this object is not listed.
const implementation unchosen{
    "unchosen",
    nullptr,
    choosing_first<&implementation::sjis>(),
    choosing_first<&implementation::utf8>(),
#ifdef NAMARI_RUNTIME_INDEX
    choosing_first_indexed<&implementation::indexed_sjis>(),
    choosing_first_indexed<&implementation::indexed_utf8>(),
#endif
};
std::atomic<const implementation*> active{&unchosen};

implementation_list compiled_implementations() {
  implementation_list list{{}, 0};
  for (const implementation* i : compiled) {
    list.items[list.size++] = i;
  }
  return list;
}

implementation_list runnable_implementations() {
  implementation_list list{{}, 0};
  for (const implementation* i : compiled) {
    if (i->supported()) {
      list.items[list.size++] = i;
    }
  }
  return list;
}

const implementation* runnable_implementation(std::string_view name) {
  for (const implementation* i : runnable_implementations()) {
    if (i->name == name) {
      return i;
    }
  }
  return nullptr;
}

std::string_view unmet_kernel_request() {
  const std::string_view name = kernel_request();
  return name.empty() || runnable_implementation(name) != nullptr ? "" : name;
}

const implementation& choose_implementation() {
  const implementation* named = runnable_implementation(kernel_request());
  return named != nullptr ? *named : *runnable_implementations().items[0];
}

// Unless another is in use by now (threads that come here at once all
// make the same choice).
const implementation& put_chosen_in_use() {
  const implementation* in_use = &unchosen;
  // The exchange succeeds only while `active` still holds `unchosen`; the load after it returns
  // whichever kernel won.
  active.compare_exchange_strong(in_use, &choose_implementation(), std::memory_order_relaxed);
  return *active.load(std::memory_order_relaxed);
}

}  // namespace namari
