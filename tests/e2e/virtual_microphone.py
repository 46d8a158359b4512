"""A microphone for one test: a private PulseAudio server whose default
source reads a pipe, fed with the samples of a sound file over and over.

Programs given `environment()` record what the file plays. (A null sink's
monitor would do for many programs, but Qt lists no monitor as a microphone.)"""

import math
import os
import shutil
import struct
import subprocess
import threading
import time
import wave

RATE = 44100


class MicrophoneError(RuntimeError):
    pass


def write_tone(path, seconds=6.0, rate=RATE, frequency=440.0):
    """A spoken-level tone with a slow swell, as 16-bit mono WAV."""
    frames = int(seconds * rate)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        samples = bytearray()
        for i in range(frames):
            swell = 0.5 + 0.5 * math.sin(2 * math.pi * 0.5 * i / rate)
            samples += struct.pack("<h", int(12000 * swell * math.sin(2 * math.pi * frequency * i / rate)))
        out.writeframes(bytes(samples))


class VirtualMicrophone:
    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "native")
        self._server = None
        self._feed = None
        self._feeding = False
        self._sound = os.path.join(folder, "tone.wav")
        self._samples = os.path.join(folder, "tone.raw")
        self._pipe = os.path.join(folder, "microphone.fifo")

    def environment(self, base):
        env = dict(base)
        env["PULSE_SERVER"] = "unix:" + self.socket
        env["PULSE_RUNTIME_PATH"] = self.folder
        return env

    def __enter__(self):
        if shutil.which("pulseaudio") is None or shutil.which("pactl") is None:
            raise MicrophoneError("pulseaudio and pactl are needed for the virtual microphone")
        os.makedirs(self.folder, exist_ok=True)
        write_tone(self._sound)
        with wave.open(self._sound, "rb") as sound, open(self._samples, "wb") as raw:
            raw.write(sound.readframes(sound.getnframes()))
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder, PULSE_RUNTIME_PATH=self.folder)
        log = open(os.path.join(self.folder, "pulseaudio.log"), "wb")
        self._server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
             "--use-pid-file=no", "--log-target=stderr",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket,
             "-L", "module-pipe-source source_name=microphone file=%s format=s16le rate=44100 channels=1"
             % self._pipe,
             "-L", "module-always-sink"],
            env=env, stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not self._answers():
            if self._server.poll() is not None:
                raise MicrophoneError("pulseaudio exited with %s (see %s)" % (self._server.returncode, log.name))
            if time.monotonic() > deadline:
                raise MicrophoneError("pulseaudio did not come up")
            time.sleep(0.1)
        self._pactl("set-default-source", "microphone")
        return self

    def _pactl(self, *arguments):
        return subprocess.run(["pactl", *arguments], env=self.environment(os.environ), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10)

    def _answers(self):
        return os.path.exists(self.socket) and self._pactl("info").returncode == 0

    def start_feeding(self):
        """Plays the sound file into the microphone, over and over, at its own pace, until stopped.
        (The pipe takes whatever it is given at once, so the feeder keeps time itself.)"""
        self._feeding = True
        self._feed = threading.Thread(target=self._feed_in_real_time, daemon=True)
        self._feed.start()

    def _feed_in_real_time(self, chunk_seconds=0.05):
        with open(self._samples, "rb") as raw:
            samples = raw.read()
        chunk = int(RATE * chunk_seconds) * 2
        position = 0
        next_write = time.monotonic()
        with open(self._pipe, "wb", buffering=0) as pipe:
            while self._feeding:
                piece = samples[position:position + chunk]
                position = (position + chunk) % len(samples)
                pipe.write(piece)
                next_write += chunk_seconds
                time.sleep(max(0.0, next_write - time.monotonic()))

    def __exit__(self, *exc):
        if self._feed is not None:
            self._feeding = False
            self._feed.join(timeout=5)
        if self._server is not None and self._server.poll() is None:
            self._server.terminate()
            try:
                self._server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()
        return False
