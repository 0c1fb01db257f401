# One venv (.venv) for building, testing and the demo.  Debian packages that
# the C++ side needs are installed with apt-get when they are missing.

PYTHON ?= python3
VENV := .venv
VPY := $(VENV)/bin/python
# libopenblas0-serial: an optimised BLAS for Ipopt's sparse factorisation (the
# reference BLAS makes it several times slower).
APT_PACKAGES := robin-map-dev libgtest-dev zlib1g-dev coinor-libipopt-dev libopenblas0-serial
PYBUILD := build/py
ASANBUILD := build/asan
PIP_INSTALL := $(VPY) -m pip install --no-build-isolation --no-deps -q
JOBS ?= $(shell nproc)

.PHONY: all deps venv install test ctest pytest demo asan bench clean

all: install

deps:
	@missing=""; for p in $(APT_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing Debian packages:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(VENV)/.stamp: requirements-dev.txt
	$(PYTHON) -m venv $(VENV)
	$(VPY) -m pip install -q --upgrade pip
	$(VPY) -m pip install -q -r requirements-dev.txt
	touch $@

venv: $(VENV)/.stamp

# Builds libzrnx.so.42, the extension and the C++ test suites (build/py is
# kept between runs, so rebuilds are incremental) and installs zarnex.
install: deps venv
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) $(PIP_INSTALL) -Ccmake.define.ZRNX_BUILD_TESTS=ON .

ctest: install
	cd $(PYBUILD) && $(abspath $(VENV))/bin/ctest --output-on-failure -j $(JOBS)

pytest: install
	$(VPY) -m pytest -q tests

test: ctest pytest

demo: install
	$(VPY) examples/demo.py

# The same suites under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps venv
	$(VENV)/bin/cmake -S . -B $(ASANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DZRNX_SANITIZE=ON -DZRNX_BUILD_TESTS=ON -DPython_EXECUTABLE=$(abspath $(VPY))
	$(VENV)/bin/cmake --build $(ASANBUILD) -j $(JOBS)
	cd $(ASANBUILD) && ASAN_OPTIONS=detect_leaks=1 $(abspath $(VENV))/bin/ctest --output-on-failure -j $(JOBS)
	LD_PRELOAD="$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libubsan.so)" \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  PYTHONPATH=$(ASANBUILD)/python:python $(VPY) -m pytest -q -p no:cacheprovider tests

bench: install
	$(VPY) -m bench

clean:
	rm -rf build
