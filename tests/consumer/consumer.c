/* A C program that uses the installed library: converts each line of
 * standard input, in UTF-8 or, given the argument "sjis", in Shift_JIS. */
#include <namari/namari.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  size_t (*convert)(const char *, size_t, char *) = namari_convert_utf8;
  static char line[4096];
  static char out[NAMARI_MAX_GROWTH * sizeof line];

  if (argc > 1 && strcmp(argv[1], "sjis") == 0) {
    convert = namari_convert_sjis;
  }
  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t n = convert(line, strcspn(line, "\n"), out);
    fwrite(out, 1, n, stdout);
    putchar('\n');
  }
  return 0;
}
