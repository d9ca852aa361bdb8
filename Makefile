# make run: set up, build and start Vesk.  make test: set up, build and run every test.
SHELL := /bin/bash
BUILD := build
JOBS := $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT_PACKAGES := $(shell grep -v '^\#' tools/apt-packages.txt)

.PHONY: run test build setup deps ui native test-native test-ui test-e2e bench fuzz clean install

run: build
	./$(BUILD)/vesk-desktop

test: build test-native test-ui test-e2e

build: setup native

setup: deps ui

# Installs only what is missing, so a set-up machine pays nothing.
deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The page is built only when something it is built from changed: its sources (folders too, so a
# removed file counts), its configuration and its packages. vite rewrites ui/dist/index.html on
# every build, so that file stands for the whole page.
UI_INPUTS := $(shell find ui/src ui/scripts ui/index.html ui/package.json ui/vite.config.ts ui/tsconfig.json 2>/dev/null)
UI_PAGE := $(if $(wildcard ui/package.json),ui/dist/index.html)

ui: $(UI_PAGE)

ui/node_modules/.package-lock.json: ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund

ui/dist/index.html: $(UI_INPUTS) ui/node_modules/.package-lock.json
	cd ui && npm run build

# Configured once; afterwards ninja re-runs CMake itself when a CMake file changed.
native:
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test-native:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-ui:
	@if [ -f ui/package.json ]; then cd ui && npm test && npm run test:browser; fi

test-e2e:
	@if [ -x e2e/run.sh ]; then e2e/run.sh $(BUILD); fi

# The program, its web-process extension, desktop entry, icons and metainfo under PREFIX; DESTDIR
# puts the whole tree below another root (for packaging and for the install test).
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The native tests again under AddressSanitizer and UBSan, in a build of their own (tests only).
.PHONY: test-sanitize
test-sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVESK_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS) --target vesk-tests vesk-invoke
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE no-sanitize

# Every benchmark runs, even after one misses a target; the run fails at the end if any did.
BENCH_MISSED = $(CURDIR)/$(BUILD)-bench/missed-targets.txt
BENCH_RUN = $(CURDIR)/bench/run_one.sh $(BENCH_MISSED)

bench: setup
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	@rm -f $(BENCH_MISSED)
	@for b in $(BUILD)-bench/bench/vesk-bench-*; do $(BENCH_RUN) $$b; done
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/compare-ccusage.sh
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/startup.sh
	@cd ui && $(BENCH_RUN) node scripts/bench-notes.mjs
	@cd ui && $(BENCH_RUN) node scripts/bench-palette.mjs
	@cd ui && $(BENCH_RUN) node scripts/bench-csv.mjs
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/session_drawer.sh
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/large_reply.sh
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/interaction.sh
	@$(BENCH_RUN) env BUILD=$(BUILD)-bench bench/long_notes.sh
	@if [ -s $(BENCH_MISSED) ]; then echo "missed a target or failed:"; sed 's/^/  /' $(BENCH_MISSED); exit 1; fi

# Fuzz harnesses for the readers of outside files, FUZZ_SECONDS (default 60) each.
fuzz: deps
	BUILD=$(BUILD)-fuzz JOBS=$(JOBS) tools/fuzz/run.sh

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
