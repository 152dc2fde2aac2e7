/* Bison's own parser of the logger grammar, built from the same grammar file as the logger parser's tables, with
   an action on every rule that reports the rule's number. It reads a token stream in the logger parser's codes
   (0 or the stream's end is the end of input) and returns 0 when it accepts, 1 when it rejects. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int SarnBisonParse(const int* tokens, int count, void (*reduced)(void* context, int rule), void* context);

#ifdef __cplusplus
}
#endif
