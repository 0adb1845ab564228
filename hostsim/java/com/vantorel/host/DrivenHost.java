package com.vantorel.host;

import com.vantorel.jni.Host;
import com.vantorel.jni.HostBridge;
import java.io.OutputStream;
import java.io.PrintStream;

/**
 * The desktop host's answers for a program that runs the engine's frames itself (the benchmarks):
 * the same sample loading, sample player and real HTTP, without the host's engine thread. Between
 * two frames the program hands over the frame clock and the host delivers what arrived meanwhile,
 * in the order the host's own loop does. Its running commentary is silenced.
 */
public final class DrivenHost {
    private final DesktopHost host;
    private final DesktopAnswers answers;
    private final Host previousHost;
    private final PrintStream previousOut;

    private DrivenHost(DesktopOptions options) {
        previousOut = System.out;
        System.setOut(new PrintStream(OutputStream.nullOutputStream()));
        host = new DesktopHost(options, null);
        answers = new DesktopAnswers(options, host, new SamplePlayer(null));
        previousHost = HostBridge.getHost();
        HostBridge.setHost(answers);
    }

    /** Answers the core from now on, with the desktop host's options; null for a bad option. */
    public static DrivenHost install(String[] args) {
        try {
            return new DrivenHost(DesktopOptions.parse(args));
        } catch (IllegalArgumentException e) {
            System.err.println("DrivenHost: " + e.getMessage());
            return null;
        }
    }

    /** The clock of the frame about to run, then the replies and tasks due by then. */
    public void beforeFrame(double clock) {
        host.setClock(clock);
        host.runDueTasks();
    }

    /** The sample player mixes up to the end of the frame. */
    public void afterFrame(double until) {
        answers.renderSound(until);
    }

    /** Samples the core has started through playSimple. */
    public int strikes() {
        return answers.strikes();
    }

    /** The host before this one answers again. */
    public void uninstall() {
        HostBridge.setHost(previousHost);
        System.setOut(previousOut);
    }
}
