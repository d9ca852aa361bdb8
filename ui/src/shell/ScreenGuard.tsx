// Catches a crash of one screen and keeps the rest of the app running.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { api } from "../bridge/api";
import "./keyboardCard.css";

interface GuardState {
  error: Error | null;
  componentStack: string;
}

export class ScreenGuard extends Component<{ label?: string; children?: ReactNode }, GuardState> {
  state: GuardState = { error: null, componentStack: "" };

  static getDerivedStateFromError(error: unknown): Partial<GuardState> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(_error: unknown, info: ErrorInfo): void {
    this.setState({ componentStack: info.componentStack ?? "" });
  }

  private copy = () => {
    const { error, componentStack } = this.state;
    if (!error) return;
    const details = error.stack ? `${error.stack}\n${componentStack}` : error.message;
    api.copy(details).catch(() => {});
  };

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="screen-snag" role="alert">
        <h2>{this.props.label ? `${this.props.label} hit a snag.` : "This screen hit a snag."}</h2>
        <p>The rest of Vesk is fine. The details below help fix it.</p>
        <pre>{error.message}</pre>
        <div className="screen-snag-actions">
          <button type="button" className="w-button primary" onClick={() => this.setState({ error: null, componentStack: "" })}>Try again</button>
          <button type="button" className="w-button" onClick={this.copy}>Copy details</button>
        </div>
      </div>
    );
  }
}
