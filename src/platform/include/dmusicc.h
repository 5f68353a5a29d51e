// DirectMusic's core: the DirectMusic object and its ports. On this platform WCHAR is
// wchar_t (4 bytes) and pointers are 64 bits, so the records are larger than on Windows;
// callers fill their size fields with sizeof, as the documentation asks.
#pragma once
#include "dsound.h"
#include "unknwn.h"
#include "windef.h"

typedef int64_t LONGLONG;
typedef LONG MUSIC_TIME;
typedef LONGLONG REFERENCE_TIME;

struct IDirectMusic;
struct IDirectMusicPort;
typedef IDirectMusic* LPDIRECTMUSIC;
typedef IDirectMusicPort* LPDIRECTMUSICPORT;

#define DMUS_MAX_DESCRIPTION 128

typedef struct _DMUS_PORTCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidPort;
  DWORD dwClass;
  DWORD dwType;
  DWORD dwMemorySize;
  DWORD dwMaxChannelGroups;
  DWORD dwMaxVoices;
  DWORD dwMaxAudioChannels;
  DWORD dwEffectFlags;
  WCHAR wszDescription[DMUS_MAX_DESCRIPTION];
} DMUS_PORTCAPS, *LPDMUS_PORTCAPS;

// Port classes and capability flags.
#define DMUS_PC_INPUTCLASS 0
#define DMUS_PC_OUTPUTCLASS 1
#define DMUS_PC_DLS 0x00000001
#define DMUS_PC_EXTERNAL 0x00000002
#define DMUS_PC_SOFTWARESYNTH 0x00000004
#define DMUS_PC_MEMORYSIZEFIXED 0x00000008
#define DMUS_PC_GMINHARDWARE 0x00000010
#define DMUS_PC_GSINHARDWARE 0x00000020
#define DMUS_PC_XGINHARDWARE 0x00000040
#define DMUS_PC_DIRECTSOUND 0x00000080
#define DMUS_PC_SHAREABLE 0x00000100
#define DMUS_PORT_USER_MODE_SYNTH 1
#define DMUS_EFFECT_NONE 0

typedef struct _DMUS_PORTPARAMS8 {
  DWORD dwSize;
  DWORD dwValidParams;
  DWORD dwVoices;
  DWORD dwChannelGroups;
  DWORD dwAudioChannels;
  DWORD dwSampleRate;
  DWORD dwEffectFlags;
  BOOL fShare;
  DWORD dwFeatures;
} DMUS_PORTPARAMS8;
typedef DMUS_PORTPARAMS8 DMUS_PORTPARAMS;
typedef DMUS_PORTPARAMS* LPDMUS_PORTPARAMS;

#define DMUS_PORTPARAMS_VOICES 0x00000001
#define DMUS_PORTPARAMS_CHANNELGROUPS 0x00000002
#define DMUS_PORTPARAMS_AUDIOCHANNELS 0x00000004
#define DMUS_PORTPARAMS_SAMPLERATE 0x00000008

// Result codes (facility 0x878).
#define DMUS_E_DRIVER_FAILED ((HRESULT)0x88781101L)
#define DMUS_E_SET_UNSUPPORTED ((HRESULT)0x88781123L)
#define DMUS_E_SYNTHNOTCONFIGURED ((HRESULT)0x88781131L)
#define DMUS_E_DSOUND_ALREADY_SET ((HRESULT)0x8878113EL)
#define DMUS_E_ALREADY_INITED ((HRESULT)0x88781151L)
#define DMUS_E_NOT_FOUND ((HRESULT)0x88781161L)
#define DMUS_E_NOT_INIT ((HRESULT)0x88781162L)
#define DMUS_E_TYPE_UNSUPPORTED ((HRESULT)0x88781164L)
#define DMUS_E_LOADER_NOCLASSID ((HRESULT)0x88781180L)
#define DMUS_E_LOADER_BADPATH ((HRESULT)0x88781181L)
#define DMUS_E_LOADER_FAILEDOPEN ((HRESULT)0x88781182L)
#define DMUS_E_LOADER_FORMATNOTSUPPORTED ((HRESULT)0x88781183L)
#define DMUS_E_LOADER_NOFILENAME ((HRESULT)0x88781186L)
#define DMUS_E_INVALIDFILE ((HRESULT)0x88781200L)
#define DMUS_E_OUT_OF_RANGE ((HRESULT)0x88781202L)
#define DMUS_E_CANNOT_OPEN_PORT ((HRESULT)0x88781206L)

struct IDirectMusic : IUnknown {
  // S_OK with the port's capabilities, S_FALSE past the last port.
  virtual HRESULT STDMETHODCALLTYPE EnumPort(DWORD index, LPDMUS_PORTCAPS portCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePort(REFCLSID portGuid, LPDMUS_PORTPARAMS portParams,
                                               LPDIRECTMUSICPORT* port, LPUNKNOWN outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefaultPort(LPGUID portGuid) = 0;

 protected:
  ~IDirectMusic() = default;
};

struct IDirectMusicPort : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Activate(BOOL active) = 0;

 protected:
  ~IDirectMusicPort() = default;
};

extern const IID IID_IDirectMusic;
extern const IID IID_IDirectMusicPort;
