/*
 * dvr/types.h - the basic types every library of the viewer shares.
 *
 * The libraries speak in the vocabulary of a desktop windowing system: window
 * handles, module handles, message parameters and the SYSTEMTIME date-time
 * record. This header defines that vocabulary for Linux so that a host written
 * in C, C++ or anything that can load a shared library sees one set of types.
 *
 * Widths: handles and message parameters are pointer-sized; WORD/DWORD are
 * exactly 16/32 bits; records built from them have the same layout on 32-bit
 * and 64-bit targets unless they hold an address.
 */
#ifndef DVR_TYPES_H
#define DVR_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks a function as part of a library's public ABI. Everything else is hidden. */
#if defined(__GNUC__)
#define DVR_EXPORT __attribute__((visibility("default")))
#else
#define DVR_EXPORT
#endif

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* A window that receives the libraries' notifications. Created by the host
 * through the platform layer; opaque to everyone else. */
typedef struct DvrWindow* HWND;

/* A loaded module: exactly what dlopen returned. */
typedef void* HMODULE;

/* A generic handle: the process heap, a wait object, a memory block. */
typedef void* HANDLE;

/* A block from GlobalAlloc. Blocks are fixed: the handle is the address. */
typedef void* HGLOBAL;

/* An address returned by GetProcAddress. */
typedef void (*FARPROC)(void);

/* First message number available to applications; every notification id of
 * the libraries is WM_USER plus an offset. */
#define WM_USER 0x0400

/* Date and time, each field unsigned 16-bit. Day of week: 0 = Sunday. */
typedef struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_TYPES_H */
