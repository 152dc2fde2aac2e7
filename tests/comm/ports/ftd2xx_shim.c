/* Stands in for the FTDI D2XX library in tests: device QV_FTDI_SHIM_DEVICE (default 0) is the pty slave named
 * by QV_FTDI_SHIM_PTY, its
 * product string is QV_FTDI_SHIM_DESCRIPTION, and QV_FTDI_SHIM_WRITE_LIMIT caps the bytes the adapter takes
 * between two queue queries (a slow adapter: writes beyond it take nothing until the next tick's read).
 * Built twice: complete, and without FT_GetDeviceInfo (QV_SHIM_LACKS_DEVICE_INFO). */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#define SHIM_OK 0u
#define SHIM_INVALID_HANDLE 1u
#define SHIM_DEVICE_NOT_FOUND 2u
#define SHIM_IO_ERROR 4u
#define SHIM_INVALID_BAUD_RATE 7u

#define EXPORT __attribute__((visibility("default")))

typedef struct {
  int fd;
  long budget; /* bytes writes may still take before the next queue query; -1 without a limit */
} ShimDevice;

static long WriteLimit(void) {
  const char* limit = getenv("QV_FTDI_SHIM_WRITE_LIMIT");
  return limit ? atol(limit) : -1;
}

static int SpeedOf(uint32_t baud, speed_t* speed) {
  static const struct {
    uint32_t baud;
    speed_t speed;
  } rates[] = {{1200, B1200},   {9600, B9600},     {19200, B19200},  {38400, B38400},
               {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (size_t i = 0; i < sizeof rates / sizeof rates[0]; ++i) {
    if (rates[i].baud == baud) {
      *speed = rates[i].speed;
      return 1;
    }
  }
  return 0;
}

EXPORT uint32_t FT_Open(int deviceNumber, void** handle) {
  const char* path = getenv("QV_FTDI_SHIM_PTY");
  const char* device = getenv("QV_FTDI_SHIM_DEVICE");
  if (deviceNumber != (device ? atoi(device) : 0) || !path) return SHIM_DEVICE_NOT_FOUND;
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SHIM_DEVICE_NOT_FOUND;
  struct termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  ShimDevice* opened = malloc(sizeof *opened);
  opened->fd = fd;
  opened->budget = WriteLimit();
  *handle = opened;
  return SHIM_OK;
}

EXPORT uint32_t FT_Close(void* handle) {
  if (!handle) return SHIM_INVALID_HANDLE;
  ShimDevice* device = handle;
  close(device->fd);
  free(device);
  return SHIM_OK;
}

EXPORT uint32_t FT_SetBaudRate(void* handle, uint32_t baud) {
  ShimDevice* device = handle;
  speed_t speed;
  if (!SpeedOf(baud, &speed)) return SHIM_INVALID_BAUD_RATE;
  struct termios t;
  tcgetattr(device->fd, &t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return tcsetattr(device->fd, TCSANOW, &t) == 0 ? SHIM_OK : SHIM_IO_ERROR;
}

EXPORT uint32_t FT_GetQueueStatus(void* handle, uint32_t* queued) {
  ShimDevice* device = handle;
  int n = 0;
  device->budget = WriteLimit();
  if (ioctl(device->fd, FIONREAD, &n) != 0) return SHIM_IO_ERROR;
  *queued = (uint32_t)n;
  return SHIM_OK;
}

/* The real library waits for bytes that are not there yet; here asking for them is an error the tests see. */
EXPORT uint32_t FT_Read(void* handle, void* buffer, uint32_t toRead, uint32_t* got) {
  ShimDevice* device = handle;
  uint32_t queued = 0;
  *got = 0;
  if (FT_GetQueueStatus(handle, &queued) != SHIM_OK || toRead > queued) return SHIM_IO_ERROR;
  ssize_t n = read(device->fd, buffer, toRead);
  if (n < 0) return SHIM_IO_ERROR;
  *got = (uint32_t)n;
  return SHIM_OK;
}

EXPORT uint32_t FT_Write(void* handle, void* buffer, uint32_t toWrite, uint32_t* written) {
  ShimDevice* device = handle;
  if (device->budget >= 0 && (uint32_t)device->budget < toWrite) toWrite = (uint32_t)device->budget;
  ssize_t n = toWrite ? write(device->fd, buffer, toWrite) : 0;
  *written = n > 0 ? (uint32_t)n : 0;
  if (device->budget >= 0) device->budget -= *written;
  return SHIM_OK;
}

#ifndef QV_SHIM_LACKS_DEVICE_INFO
EXPORT uint32_t FT_GetDeviceInfo(void* handle, uint32_t* type, uint32_t* id, char* serial, char* description,
                                 void* reserved) {
  (void)handle;
  (void)reserved;
  const char* text = getenv("QV_FTDI_SHIM_DESCRIPTION");
  *type = 5;
  *id = 0x04036001u;
  strcpy(serial, "QVSHIM01");
  strncpy(description, text ? text : "", 63);
  description[63] = '\0';
  return SHIM_OK;
}
#endif
