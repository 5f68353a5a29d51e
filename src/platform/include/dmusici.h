// DirectMusic's performance layer as the game uses it: the performance that plays
// segments, the loader that reads them from files, and the segments themselves.
#pragma once
#include "dmusicc.h"

struct IDirectMusicPerformance;
struct IDirectMusicPerformance2;
struct IDirectMusicLoader;
struct IDirectMusicSegment;
struct IDirectMusicSegment2;
struct IDirectMusicSegmentState;
struct IStream;

typedef struct _DMUS_VERSION {
  DWORD dwVersionMS;
  DWORD dwVersionLS;
} DMUS_VERSION;

#define DMUS_MAX_NAME 64
#define DMUS_MAX_CATEGORY 64
#define DMUS_MAX_FILENAME MAX_PATH

typedef struct _DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidObject;
  GUID guidClass;
  FILETIME ftDate;
  DMUS_VERSION vVersion;
  WCHAR wszName[DMUS_MAX_NAME];
  WCHAR wszCategory[DMUS_MAX_CATEGORY];
  WCHAR wszFileName[DMUS_MAX_FILENAME];
  LONGLONG llMemLength;
  LPBYTE pbMemData;
  IStream* pStream;
} DMUS_OBJECTDESC, *LPDMUS_OBJECTDESC;

// Which fields of DMUS_OBJECTDESC count.
#define DMUS_OBJ_OBJECT 0x00000001
#define DMUS_OBJ_CLASS 0x00000002
#define DMUS_OBJ_NAME 0x00000004
#define DMUS_OBJ_CATEGORY 0x00000008
#define DMUS_OBJ_FILENAME 0x00000010
#define DMUS_OBJ_FULLPATH 0x00000020

// Segment playing flags.
#define DMUS_SEGF_REFTIME 0x00000040
#define DMUS_SEGF_SECONDARY 0x00000080
#define DMUS_SEGF_QUEUE 0x00000100
#define DMUS_SEGF_GRID 0x00000800
#define DMUS_SEGF_BEAT 0x00001000
#define DMUS_SEGF_MEASURE 0x00002000
#define DMUS_SEGF_DEFAULT 0x00004000

#define DMUS_SEG_REPEAT_INFINITE 0xFFFFFFFF
#define DMUS_PPQ 768  // music time units per quarter note

struct IDirectMusicSegment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParam(REFGUID type, DWORD groupBits, DWORD index,
                                             MUSIC_TIME time, void* param) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStartPoint(MUSIC_TIME start) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) = 0;

 protected:
  ~IDirectMusicSegment() = default;
};

struct IDirectMusicSegment2 : IDirectMusicSegment {
 protected:
  ~IDirectMusicSegment2() = default;
};

struct IDirectMusicSegmentState : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSegment(IDirectMusicSegment** segment) = 0;

 protected:
  ~IDirectMusicSegmentState() = default;
};

struct IDirectMusicPerformance : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(IDirectMusic** directMusic, LPDIRECTSOUND directSound,
                                         HWND window) = 0;
  virtual HRESULT STDMETHODCALLTYPE PlaySegment(IDirectMusicSegment* segment, DWORD flags,
                                                REFERENCE_TIME startTime,
                                                IDirectMusicSegmentState** segmentState) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment,
                                         IDirectMusicSegmentState* segmentState,
                                         MUSIC_TIME time, DWORD flags) = 0;
  // S_OK while the segment (or the state) sounds, S_FALSE otherwise.
  virtual HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment* segment,
                                              IDirectMusicSegmentState* segmentState) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddPort(IDirectMusicPort* port) = 0;
  virtual HRESULT STDMETHODCALLTYPE AssignPChannelBlock(DWORD blockNumber, IDirectMusicPort* port,
                                                        DWORD group) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDown() = 0;

 protected:
  ~IDirectMusicPerformance() = default;
};

struct IDirectMusicPerformance2 : IDirectMusicPerformance {
 protected:
  ~IDirectMusicPerformance2() = default;
};

struct IDirectMusicLoader : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetObject(LPDMUS_OBJECTDESC description, REFIID iid,
                                              LPVOID* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID objectClass, WCHAR* path,
                                                       BOOL clear) = 0;

 protected:
  ~IDirectMusicLoader() = default;
};

extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicSegment;
extern const IID IID_IDirectMusicPerformance;
extern const IID IID_IDirectMusicPerformance2;
extern const IID IID_IDirectMusicLoader;
extern const IID IID_IDirectMusicSegment;
extern const IID IID_IDirectMusicSegment2;
extern const IID IID_IDirectMusicSegmentState;
extern const GUID GUID_DirectMusicAllTypes;
extern const GUID GUID_StandardMIDIFile;
extern const GUID GUID_Download;
extern const GUID GUID_Unload;
