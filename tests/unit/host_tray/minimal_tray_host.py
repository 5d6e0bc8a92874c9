#!/usr/bin/env python3
"""A minimal XEmbed system tray for tests under Xvfb: owns the tray selection of screen 0 in a
white 64 x 64 window at the top left, announces itself, and docks every icon that asks, at (0, 0).
Prints "ready" once it owns the selection and "docked <window>" for each icon."""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for name in ("XDefaultScreen",):
    getattr(x11, name).argtypes = [ctypes.c_void_p]
x11.XRootWindow.restype = ctypes.c_ulong
x11.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                ctypes.c_int]
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17
REQUEST_DOCK = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
screen = x11.XDefaultScreen(display)
root = x11.XRootWindow(display, screen)
tray = x11.XCreateSimpleWindow(display, root, 0, 0, 64, 64, 0, 0, 0xFFFFFF)
x11.XMapWindow(display, tray)
selection = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S%d" % screen, 0)
opcode = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_OPCODE", 0)
x11.XSetSelectionOwner(display, selection, tray, 0)

announce = Event()
announce.client.type = CLIENT_MESSAGE
announce.client.window = root
announce.client.message_type = x11.XInternAtom(display, b"MANAGER", 0)
announce.client.format = 32
announce.client.l[:] = [0, selection, tray, 0, 0]
x11.XSendEvent(display, root, 0, STRUCTURE_NOTIFY_MASK, ctypes.byref(announce))
x11.XSync(display, 0)
print("ready", flush=True)

event = Event()
while True:
    x11.XNextEvent(display, ctypes.byref(event))
    message = event.client
    if event.type == CLIENT_MESSAGE and message.message_type == opcode and message.l[1] == REQUEST_DOCK:
        icon = message.l[2]
        x11.XReparentWindow(display, icon, tray, 0, 0)
        x11.XResizeWindow(display, icon, 44, 44)
        x11.XMapWindow(display, icon)
        x11.XSync(display, 0)
        print("docked", icon, flush=True)
