# Halvrick: `make test` builds and runs every test; `make run` starts the tray app; `make package` makes
# the Debian package.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: deps configure build run test test-main test-asan test-package bench package clean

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

# The whole program and its tests again, built by clang with its warnings errors too, under
# AddressSanitizer and UndefinedBehaviorSanitizer. The options reach every process a test starts, and the
# first report aborts the process it comes from. Leaks are reports too: the run has none, the libraries'
# included. The tests labelled "quiet", which run alone, are left out: the end-to-end day's heating check
# wants an idle machine and the screen reader's run is heard on the Release build; both add minutes of
# scripted waits.
SANITIZER_OPTIONS = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                    UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	      -DHALVRICK_SANITIZE=ON -DHALVRICK_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_OPTIONS) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE '^quiet$$'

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

test: test-main test-asan test-package

bench: build
	@for b in $(BUILD)/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

package: build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
