# Halvrick: `make test` builds and runs every test; `make run` starts the tray app; `make package` makes
# the Debian package.
BUILD      ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc)

.PHONY: deps configure build run test test-main test-asan test-clang test-package bench package clean

deps:
	@bash scripts/install-deps.sh

# Release (-O3) is what a distribution builds, so the tests run on it.
configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/halvrick

test-main: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole program and its tests again, under AddressSanitizer and UndefinedBehaviorSanitizer. The options
# reach every process a test starts, and the first report aborts the process it comes from. Leaks are
# reports too: the run has none, the libraries' included. The end-to-end run is left out: it adds some five
# minutes of scripted waits and its heating check wants an idle machine.
SANITIZER_OPTIONS = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                    UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVRICK_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_OPTIONS) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '^halvrick_end_to_end$$'

# The program alone again with clang, its warnings errors too; the tests are g++'s to run.
test-clang: deps
	cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
	      -DBUILD_TESTING=OFF -DHALVRICK_WERROR=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)

# lintian's verdict on the package, where lintian is installed: an error fails, and so does a binary
# built without the hardening a Debian build adds.
test-package: package
	@deb=$$(ls -t $(BUILD)/halvrick_*.deb | head -n 1); \
	if ! command -v lintian >/dev/null; then \
	  echo "lintian is missing (scripts/install-deps.sh installs it): $$deb is not checked"; exit 0; \
	fi; \
	tags=$$(lintian --pedantic --display-info "$$deb"); status=$$?; \
	[ -z "$$tags" ] || echo "$$tags"; \
	[ $$status -eq 0 ] || { echo "lintian finds errors in $$deb"; exit 1; }; \
	! echo "$$tags" | grep -q 'hardening-' || { echo "$$deb is built without hardening"; exit 1; }; \
	echo "lintian finds no error in $$deb"

test: test-main test-asan test-clang test-package

bench: build
	@for b in $(BUILD)/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

package: build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD)
